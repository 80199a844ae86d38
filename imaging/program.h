#pragma once
// What a program needs of the image library to show picture controls of its own: enabling the
// picture decoders, once at its start. Without them only BMP and icon files give a picture.

namespace imaging {

// Enables the decoders that are not built in (JPEG, JPEG 2000 code stream, PNG, TIFF, TGA), in
// the editor's trying order. Enabling them again changes nothing.
void EnableAllDecoders();

}  // namespace imaging

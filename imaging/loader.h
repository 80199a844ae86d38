#pragma once
// Finding a file's format from its content, and the enabled decoders.

#include <optional>
#include <vector>

#include "imaging/decoders.h"
#include "imaging/file_identity.h"
#include "imaging/input.h"

namespace imaging {

// The decoders that must be enabled before they are tried. BMP and icon need no enabling.
enum class Decoder { Jpeg, Jpeg2000, Png, Tiff, Tga };

// Enables a decoder; the enabling order is the trying order. Enabling one twice changes nothing.
void EnableDecoder(Decoder decoder);
// Forgets every enabled decoder (for tests).
void DisableAllDecoders();
// Enables all five in the order the editor uses: JPEG, JPEG 2000, PNG, TIFF, TGA.
void EnableAllDecoders();
// The enabled decoders in their trying order.
std::vector<Decoder> EnabledDecoders();

// Decodes a file: "BM" makes it BMP and nothing else is tried; otherwise the icon reader,
// then the enabled decoders in order. Nothing when no picture results.
std::optional<Picture> DecodePicture(const Input& file);
std::optional<Picture> DecodePicture(Bytes file);

// Decodes a file read through its descriptor as far as the decoders ask, and gives the
// picture of one version of it (ReadOneVersion: `readings` readings of what the decoders
// read at most). Nothing when the file cannot be read, is not a regular file, kept changing
// or holds no picture. `read`, when given, receives the version that was decoded.
std::optional<Picture> ReadPicture(const char* path, FileVersion* read = nullptr,
                                   int readings = kMaxReadings);

}  // namespace imaging

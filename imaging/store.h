#pragma once
// The picture store: decoded pictures addressed by number. 0 is no picture.

#include <cstdint>
#include <string>

#include "imaging/file_identity.h"
#include "imaging/picture.h"

namespace imaging {

using PictureId = int;

// Loads a picture from a file (format found from the content, see loader.h) and gives it the
// next free number, or 0 when the file holds no picture. Flags are accepted and ignored.
// `read`, when given, receives the file version the picture was decoded from; `readings`
// bounds the readings of the file (ReadPicture).
PictureId LoadPicture(const std::string& path, int flags = 0, FileVersion* read = nullptr,
                      int readings = kMaxReadings);
// Stores a picture made elsewhere and gives it a number.
PictureId AddPicture(Picture picture);
// Releases a picture and frees its number; releasing 0 or an unknown number does nothing.
void FreePicture(PictureId id);
// Releases every stored picture (at the end of the program).
void FreeAllPictures();

bool IsPicture(PictureId id);
// Width and height; 0 x 0 for no picture.
int PictureWidth(PictureId id);
int PictureHeight(PictureId id);

// The picture itself, for row access and for showing it; nullptr for no picture.
// The pointer stays valid until the picture is released or scaled.
Picture* GetPicture(PictureId id);

// Scales to exactly width x height (aspect ratio not kept), each new pixel averaging the
// source pixels it covers. False, with the picture unchanged, for sizes out of range or when
// there is no memory for the scaled picture.
bool ScalePicture(PictureId id, int width, int height);

}  // namespace imaging

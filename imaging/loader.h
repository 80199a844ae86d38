#pragma once
// Finding a file's format from its content, and the enabled decoders.

#include <vector>

#include "imaging/decoders.h"
#include "imaging/file_identity.h"
#include "imaging/input.h"
#include "imaging/program.h"

namespace imaging {

// Enables a decoder of kDecoders that is not built in; the enabling order is the trying order.
// Enabling one twice changes nothing.
void EnableDecoder(Decode decode);
// Forgets every enabled decoder (for tests). EnableAllDecoders (program.h) enables those of
// kDecoders that are not built in, in its order, as the editor does at start-up.
void DisableAllDecoders();
// The enabled decoders in their trying order.
std::vector<Decode> EnabledDecoders();

// Decodes a file with the first decoder that recognises it: the built-in ones, then the enabled
// ones in order. Its refusal when it gives no picture; not recognised when none recognises it.
// `takenBy`, when given, receives that decoder, or nullptr.
DecodeResult DecodePicture(const Input& file, Decode* takenBy = nullptr);
DecodeResult DecodePicture(Bytes file);

// Decodes a file read through its descriptor as far as the decoders ask, and gives the
// picture of one version of it (ReadOneVersion: `readings` readings of what the decoders
// read at most), or the decoders' refusal of that version. Unreadable when the file cannot be
// read, is not a regular file or kept changing. `read`, when given, receives the version that
// was decoded.
DecodeResult ReadPicture(const char* path, FileVersion* read = nullptr,
                         int readings = kMaxReadings);

}  // namespace imaging

#pragma once
// One decoder per picture format. Each looks at a whole file held in memory.
//
// A decoder that does not recognise the content answers NotRecognised(), and the store
// tries the next one. A decoder that recognises it reads the picture, or answers Damaged()
// when it cannot; then no other decoder is tried. Decoders print nothing, never throw,
// and check every size before allocating (AllocatePicture enforces kMaxPixels).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace imaging {

using Bytes = std::span<const std::uint8_t>;

struct DecodeResult {
  bool recognised = false;
  std::optional<Picture> picture;
};

// Told during a long decode that the bytes of the file before `upTo` will not be read again,
// so that the memory holding them can go back to the system before the picture is complete.
using ReadPast = std::function<void(std::size_t upTo)>;

inline DecodeResult NotRecognised() { return {}; }
inline DecodeResult Damaged() { return {true, std::nullopt}; }
inline DecodeResult Decoded(Picture picture) { return {true, std::move(picture)}; }

DecodeResult DecodeBmp(Bytes file);       // Qt's BMP reader
DecodeResult DecodeIcon(Bytes file);      // Qt's icon reader, largest image of the file
DecodeResult DecodeJpeg(Bytes file);      // libjpeg
DecodeResult DecodeJpeg2000(Bytes file);  // OpenJPEG, raw code streams only
DecodeResult DecodePng(Bytes file);       // libpng
DecodeResult DecodeTiff(Bytes file);      // libtiff, first image
DecodeResult DecodeTga(Bytes file);       // own reader, true colour types 2 and 10
// The PNG decoder reads front to back and tells `readPast` how far it has read.
DecodeResult DecodePng(Bytes file, const ReadPast& readPast);

}  // namespace imaging

#pragma once
// One decoder per picture format. Each reads its file through an Input as far as it needs to
// give a picture or to tell that there is none.
//
// A decoder that does not recognise the content answers NotRecognised(), and the loader
// tries the next one. A decoder that recognises it reads the picture, or answers Damaged()
// when it cannot; then no other decoder is tried. Decoders print nothing, never throw,
// and check every size before allocating (AllocatePicture enforces kMaxPixels).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/input.h"
#include "imaging/picture.h"

namespace imaging {

// The most a decoder reads of a file before its picture data (marker segments, chunks): real
// files hold a few megabytes there at most, and a file that goes on is no picture.
inline constexpr std::uint64_t kMaxHeaderBytes = std::uint64_t{16} << 20;

struct DecodeResult {
  bool recognised = false;
  std::optional<Picture> picture;
};

inline DecodeResult NotRecognised() {
  return {};
}
inline DecodeResult Damaged() {
  return {true, std::nullopt};
}
inline DecodeResult Decoded(Picture picture) {
  return {true, std::move(picture)};
}

DecodeResult DecodeBmp(const Input& file);       // Qt's BMP reader, files that begin with "BM"
DecodeResult DecodeIcon(const Input& file);      // Qt's icon reader, largest image of the file
DecodeResult DecodeJpeg(const Input& file);      // libjpeg
DecodeResult DecodeJpeg2000(const Input& file);  // OpenJPEG, raw code streams only
DecodeResult DecodePng(const Input& file);       // libpng
DecodeResult DecodeTiff(const Input& file);      // libtiff, first image
DecodeResult DecodeTga(const Input& file);       // own reader, true colour types 2 and 10

using Decode = DecodeResult (*)(const Input& file);

struct Decoder {
  Decode decode;
  bool builtIn;  // tried without being enabled: the image library reads BMP and icons itself
};

// Every decoder, in the order the loader tries them: the built-in ones, then the others in the
// order they were enabled, which EnableAllDecoders makes this one. The first that recognises a
// file decodes it.
inline constexpr Decoder kDecoders[] = {
    {DecodeBmp, true},        // "BM": every such file, so no later decoder sees one
    {DecodeIcon, true},       // icons and cursors (a cursor's byte 2 would pass for TGA)
    {DecodeJpeg, false},      // FF D8 and a header libjpeg reads
    {DecodeJpeg2000, false},  // FF 4F FF 51
    {DecodePng, false},       // the signature and a header libpng reads
    {DecodeTiff, false},      // what libtiff opens, but compression 6 or 32946
    {DecodeTga, false},       // byte 2 is 2 or 10
};

}  // namespace imaging

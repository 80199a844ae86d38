#pragma once
// One decoder per picture format. Each reads its file through an Input as far as it needs to
// give a picture or to say why there is none.
//
// A decoder that does not recognise the content refuses it as not recognised, and the loader
// tries the next one. A decoder that recognises it reads the picture or refuses it for another
// reason; then no other decoder is tried. Decoders print nothing, never throw, and check every
// size before allocating (AllocatePicture enforces kMaxPixels).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/input.h"
#include "imaging/picture.h"

namespace imaging {

// The most a decoder reads of a file before its picture data (marker segments, chunks): real
// files hold a few megabytes there at most, and a file that goes on is no picture.
inline constexpr std::uint64_t kMaxHeaderBytes = std::uint64_t{16} << 20;

// Why there is no picture: one reason for every refusal, which the caller may pass on or ignore.
enum class Refusal {
  kNone,           // there is a picture
  kNotRecognised,  // not the decoder's format (from the loader: no decoder's)
  kDamaged,        // the decoder's format, but against its rules, cut short, or in a part of the
                   // format that the decoder's library does not read
  kOverLimit,      // more than this program reads: over kMaxPixels or kMaxHeaderBytes, more
                   // pixels than a file of its size plausibly holds (density.h), or over a
                   // decoder's own bound on scans, code-blocks, components and the like
  kOutOfMemory,    // no memory for the picture or the decoder's working buffers
  kUnreadable,     // (from the loader) the file could not be opened or read, is no regular
                   // file, or changed at every reading
};

// A picture, or why there is none.
struct DecodeResult {
  std::optional<Picture> picture;
  Refusal refusal = Refusal::kNotRecognised;
};

inline DecodeResult Refused(Refusal refusal) {
  return {std::nullopt, refusal};
}
inline DecodeResult NotRecognised() {
  return Refused(Refusal::kNotRecognised);
}
inline DecodeResult Damaged() {
  return Refused(Refusal::kDamaged);
}
inline DecodeResult OverLimit() {
  return Refused(Refusal::kOverLimit);
}
inline DecodeResult OutOfMemory() {
  return Refused(Refusal::kOutOfMemory);
}
inline DecodeResult Decoded(Picture picture) {
  return {std::move(picture), Refusal::kNone};
}
// Why there can be no width x height picture (CheckedSize): damaged where a side is below 1,
// over the limit where it holds more than kMaxPixels; kNone where it can be.
inline Refusal SizeRefusal(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return Refusal::kDamaged;
  return CheckedSize(width, height) ? Refusal::kNone : Refusal::kOverLimit;
}
// Why AllocatePicture gave no picture of width x height.
inline DecodeResult NotAllocated(std::int64_t width, std::int64_t height) {
  const Refusal size = SizeRefusal(width, height);
  return size == Refusal::kNone ? OutOfMemory() : Refused(size);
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
// file decodes it. TGA stays last: it has no signature and claims every file whose byte 2 is 2
// or 10 ("P6\n" is one), so a decoder after it would never see such files of its own.
inline constexpr Decoder kDecoders[] = {
    {DecodeBmp, true},        // "BM": every such file, so no later decoder sees one
    {DecodeIcon, true},       // icons and cursors (a cursor's byte 2 would pass for TGA)
    {DecodeJpeg, false},      // FF D8 and a header libjpeg reads
    {DecodeJpeg2000, false},  // FF 4F FF 51
    {DecodePng, false},       // the signature and a header libpng reads
    {DecodeTiff, false},      // what libtiff opens, but compression 6 or 32946
    {DecodeTga, false},       // byte 2 is 2 or 10: last, see above
};

}  // namespace imaging

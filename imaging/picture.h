#pragma once
// A decoded picture in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/picture_memory.h"

namespace imaging {

// The largest picture accepted, in pixels. Anything larger is refused before allocating.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// Pixels are 32-bit 0xAARRGGBB values, rows top first, no padding between rows.
// A picture without transparency holds 0xFF in every alpha byte.
struct Picture {
  int width = 0;
  int height = 0;
  bool alpha = false;
  Pixels pixels;

  std::uint32_t* row(int y) { return pixels.get() + std::size_t(y) * std::size_t(width); }
  const std::uint32_t* row(int y) const {
    return pixels.get() + std::size_t(y) * std::size_t(width);
  }
};

// The pixels and bytes of a width x height picture, worked out without overflow for any two
// sides; nothing where a side is below 1 or the pixels are more than kMaxPixels. Every size a
// file declares goes through it before anything is allocated for the picture.
struct PictureSize {
  std::uint64_t pixels = 0;
  std::size_t bytes = 0;
};
std::optional<PictureSize> CheckedSize(std::int64_t width, std::int64_t height);

// A picture of width x height pixels with uninitialised contents, or nothing when CheckedSize
// gives it no size or there is no memory. Pages are only touched as the
// decoder writes them; a large picture may get the memory of one freed before it.
std::optional<Picture> AllocatePicture(std::int64_t width, std::int64_t height, bool alpha);

inline constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                    std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
inline constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return Argb(0xFF, r, g, b);
}

}  // namespace imaging

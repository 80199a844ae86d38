#pragma once
// How many pixels a file of a given size can plausibly hold. A compressed format can declare a
// huge flat picture in a few hundred bytes, which a library then allocates and fills; no real
// file packs more than 4096 pixels (or samples) into a byte, so above 16 M of them a file must
// be that large at least.

#include <cstddef>
#include <cstdint>

namespace imaging {

inline constexpr std::uint64_t kFreePixels = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kMaxPixelsPerByte = 4096;

// The bytes a file must hold at least for `pixels` (or samples) to be plausible.
inline constexpr std::uint64_t MinimumFileBytes(std::uint64_t pixels) {
  return pixels <= kFreePixels ? 0 : pixels / kMaxPixelsPerByte;
}

// False when `pixels` (or samples) are more than a file of `fileSize` bytes can hold.
inline constexpr bool PlausibleDensity(std::uint64_t pixels, std::size_t fileSize) {
  return MinimumFileBytes(pixels) <= fileSize;
}

}  // namespace imaging

#pragma once
// Memory for a picture's pixels that is cheap to fill.
//
// Every fresh 4 KB page costs the kernel a fault, and on some machines (virtual ones in
// particular) a 24 MP picture's 24,000 faults cost more than decoding it. Large pictures are
// therefore mapped on their own, aligned to 2 MB and advised to be backed by huge pages where
// the system offers them: one fault per 2 MB.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imaging {

// The size of a huge page on the machines this runs on.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Anonymous read-write memory of `length` bytes starting on a huge-page boundary, not yet
// committed and not yet advised; `flags` are added to MAP_PRIVATE | MAP_ANONYMOUS. Null when
// there is no address space. Given back with munmap(at, length).
std::uint8_t* MapHugeAligned(std::size_t length, int flags = 0);

// Gives pixels back: to the C heap, or to the system when they were mapped.
struct PixelRelease {
  std::size_t mapped = 0;  // bytes mapped for the pixels; 0 when they come from the C heap

  void operator()(std::uint32_t* pixels) const;
};

using Pixels = std::unique_ptr<std::uint32_t[], PixelRelease>;

// Uninitialised memory for `count` pixels; null when `count` is 0 or there is no memory.
Pixels AllocatePixels(std::size_t count);

// Whether fresh mappings are advised to be backed by huge pages: where the system offers them
// (transparent huge pages not "never"), unless a test or the benchmark turned it off.
bool HugePagesOffered();

}  // namespace imaging

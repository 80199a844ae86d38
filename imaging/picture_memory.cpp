#include "imaging/picture_memory.h"

#include "imaging/for_testing.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#if defined(__has_include) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#endif

namespace imaging {
namespace {

// Smaller pictures come from the C heap: a few hundred faults cost less than a mapping.
constexpr std::size_t kMapFromBytes = kHugePageBytes;

// Whether fresh mappings are advised for huge pages: -1 until the system was asked.
int huge_pages_offered = -1;

void Unmap(std::uint8_t* at, std::size_t bytes) {
  if (bytes == 0) return;
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);  // the address range may be mapped again
  ::munmap(at, bytes);
}

std::size_t RoundUp(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// A fresh mapping of `length` bytes (a multiple of 2 MB), aligned to 2 MB and advised when
// huge pages are to be; null when the address space or the memory is not there.
std::uint8_t* Map(std::size_t length, bool huge) {
  if (!huge) {
    void* mapped =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped);
  }
  std::uint8_t* at = MapHugeAligned(length);
#ifdef MADV_HUGEPAGE
  if (at) ::madvise(at, length, MADV_HUGEPAGE);  // a hint: plain pages when refused
#endif
  return at;
}

}  // namespace

std::uint8_t* MapHugeAligned(std::size_t length, int flags) {
  if (length > std::numeric_limits<std::size_t>::max() - kHugePageBytes) return nullptr;
  void* mapped = ::mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* first = static_cast<std::uint8_t*>(mapped);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(first);
  const std::size_t head = (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
  if (head > 0) ::munmap(first, head);
  ::munmap(first + head + length, kHugePageBytes - head);
  return first + head;
}

bool SystemOffersHugePages() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  return std::getline(file, modes) && modes.find("[never]") == std::string::npos;
#else
  return false;
#endif
}

bool HugePagesOffered() {
  if (huge_pages_offered < 0) huge_pages_offered = SystemOffersHugePages() ? 1 : 0;
  return huge_pages_offered == 1;
}

void SetHugePagesOfferedForTesting(bool offered) {
  huge_pages_offered = offered ? 1 : 0;
}

Pixels AllocatePixels(std::size_t count) {
  if (count == 0 || count > (std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) / 4)
    return nullptr;
  const std::size_t bytes = count * 4;
  if (bytes < kMapFromBytes) return Pixels(static_cast<std::uint32_t*>(std::malloc(bytes)));

  const std::size_t length = RoundUp(bytes);
  auto* at = Map(length, HugePagesOffered());
  if (!at) return nullptr;
  ASAN_POISON_MEMORY_REGION(at + bytes, length - bytes);
  return Pixels(reinterpret_cast<std::uint32_t*>(at), PixelRelease{length});
}

void PixelRelease::operator()(std::uint32_t* pixels) const {
  if (!pixels) return;
  if (mapped == 0) return std::free(pixels);
  Unmap(reinterpret_cast<std::uint8_t*>(pixels), mapped);
}

}  // namespace imaging

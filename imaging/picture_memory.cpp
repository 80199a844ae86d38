#include "imaging/picture_memory.h"

#include "imaging/picture_memory_for_tests.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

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
// Kept memory of freed pictures: a few pictures of up to this size in all. Larger pictures
// go back to the system at once.
constexpr std::size_t kMaxKept = 2;
constexpr std::size_t kMaxKeptBytes = std::size_t{512} << 20;

struct Kept {
  std::uint8_t* at;
  std::size_t bytes;
};

struct Pool {
  std::vector<Kept> kept;  // oldest first
  int offered = -1;        // huge pages advised: -1 not yet decided
};

// Never destroyed: pictures held by static objects are freed after every destructor ran.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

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

// Takes kept memory of `length` bytes or up to twice that, trimmed to `length`; null when none
// fits. Memory that fits nothing goes back to the system, since it is not being reused.
std::uint8_t* TakeKept(Pool& pool, std::size_t length) {
  auto best = pool.kept.end();
  for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it) {
    if (it->bytes >= length && it->bytes / 2 <= length &&
        (best == pool.kept.end() || it->bytes < best->bytes)) {
      best = it;
    }
  }
  std::uint8_t* taken = nullptr;
  if (best != pool.kept.end()) {
    taken = best->at;
    Unmap(best->at + length, best->bytes - length);
    pool.kept.erase(best);
  }
  for (const Kept& k : pool.kept) Unmap(k.at, k.bytes);
  pool.kept.clear();
  return taken;
}

bool Decide(Pool& pool) {
  if (pool.offered < 0) pool.offered = SystemOffersHugePages() ? 1 : 0;
  return pool.offered == 1;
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
  Pool& pool = ThePool();
  return Decide(pool);
}

void SetHugePagesOfferedForTesting(bool offered) {
  Pool& pool = ThePool();
  pool.offered = offered ? 1 : 0;
}

Pixels AllocatePixels(std::size_t count) {
  if (count == 0 || count > (std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) / 4)
    return nullptr;
  const std::size_t bytes = count * 4;
  if (bytes < kMapFromBytes) return Pixels(static_cast<std::uint32_t*>(std::malloc(bytes)));

  const std::size_t length = RoundUp(bytes);
  Pool& pool = ThePool();
  std::uint8_t* at = TakeKept(pool, length);
  if (at) {
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
    ASAN_POISON_MEMORY_REGION(at + bytes, length - bytes);
    return Pixels(reinterpret_cast<std::uint32_t*>(at), PixelRelease{length});
  }
  if (!(at = Map(length, Decide(pool)))) return nullptr;
  ASAN_POISON_MEMORY_REGION(at + bytes, length - bytes);
  return Pixels(reinterpret_cast<std::uint32_t*>(at), PixelRelease{length});
}

void PixelRelease::operator()(std::uint32_t* pixels) const {
  if (!pixels) return;
  if (mapped == 0) return std::free(pixels);
  auto* at = reinterpret_cast<std::uint8_t*>(pixels);
  if (mapped > kMaxKeptBytes) return Unmap(at, mapped);
#ifdef MADV_FREE
  // The kernel may take the pages back under memory pressure; written again, they stay.
  ::madvise(at, mapped, MADV_FREE);
#endif
  ASAN_POISON_MEMORY_REGION(at, mapped);  // no picture may read them until handed out again
  Pool& pool = ThePool();
  pool.kept.push_back({at, mapped});
  std::size_t total = 0;
  for (const Kept& k : pool.kept) total += k.bytes;
  while (pool.kept.size() > kMaxKept || total > kMaxKeptBytes) {
    total -= pool.kept.front().bytes;
    Unmap(pool.kept.front().at, pool.kept.front().bytes);
    pool.kept.erase(pool.kept.begin());
  }
}

std::size_t KeptPixelBytesForTesting() {
  Pool& pool = ThePool();
  std::size_t total = 0;
  for (const Kept& k : pool.kept) total += k.bytes;
  return total;
}

void ReleaseKeptPixelsForTesting() {
  Pool& pool = ThePool();
  for (const Kept& k : pool.kept) Unmap(k.at, k.bytes);
  pool.kept.clear();
}

}  // namespace imaging

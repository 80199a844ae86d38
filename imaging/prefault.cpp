#include "imaging/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace imaging {
namespace {

// Below this the decoder's own page faults cost less than starting a thread.
constexpr std::size_t kMinBytes = std::size_t{8} << 20;
// Committed per call, so that a stop request is seen within a fraction of a millisecond.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

void Commit(std::stop_token stop, std::uintptr_t begin, std::uintptr_t end) {
  for (std::uintptr_t at = begin; at < end && !stop.stop_requested(); at += kChunkBytes) {
    const std::size_t length = std::min<std::uintptr_t>(kChunkBytes, end - at);
    // Fails on kernels before 5.14 (EINVAL) and when memory runs short: the decoder's own
    // page faults then do the work, as they would without this.
    if (::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) return;
  }
}

}  // namespace

Prefault::Prefault(const Picture& picture) {
  const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 4;
  if (!picture.pixels || bytes < kMinBytes || std::thread::hardware_concurrency() < 2) return;
  if (picture.pixels.get_deleter().reused) return;  // committed already
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(picture.pixels.get());
  // The kernel wants a page-aligned start; committing never changes what a page holds.
  try {
    worker_ = std::jthread(Commit, first / page * page, first + bytes);
  } catch (const std::exception&) {
    // No memory or no thread to be had: the decoder's own page faults do the work.
  }
}

}  // namespace imaging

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
// How far ahead of the decoder a paced commit runs.
constexpr std::size_t kWindowBytes = std::size_t{16} << 20;

}  // namespace

void Prefault::Commit(std::stop_token stop, std::uintptr_t begin, std::uintptr_t end) {
  const std::stop_callback wake(stop, [this] {
    allowed_.store(SIZE_MAX);
    allowed_.notify_all();
  });
  for (std::uintptr_t at = begin; at < end && !stop.stop_requested(); at += kChunkBytes) {
    for (std::size_t allowed = allowed_.load(); allowed != SIZE_MAX && at >= begin + allowed;
         allowed = allowed_.load()) {
      allowed_.wait(allowed);
    }
    if (stop.stop_requested()) return;
    const std::size_t length = std::min<std::uintptr_t>(kChunkBytes, end - at);
    // Fails on kernels before 5.14 (EINVAL) and when memory runs short: the decoder's own
    // page faults then do the work, as they would without this.
    if (::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) return;
  }
}

Prefault::Prefault(const Picture& picture, bool paced) : allowed_(paced ? kWindowBytes : SIZE_MAX) {
  const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 4;
  if (!picture.pixels || bytes < kMinBytes || std::thread::hardware_concurrency() < 2) return;
  if (picture.pixels.get_deleter().reused) return;  // committed already
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(picture.pixels.get());
  // The kernel wants a page-aligned start; committing never changes what a page holds.
  try {
    const std::uintptr_t begin = first / page * page, end = first + bytes;
    worker_ = std::jthread([this, begin, end](std::stop_token stop) { Commit(stop, begin, end); });
  } catch (const std::exception&) {
    // No memory or no thread to be had: the decoder's own page faults do the work.
  }
}

Prefault::~Prefault() = default;  // std::jthread asks the worker to stop, wakes it and joins it

void Prefault::Reached(std::size_t bytes) {
  const std::size_t allowed = bytes > SIZE_MAX - kWindowBytes ? SIZE_MAX : bytes + kWindowBytes;
  if (allowed <= allowed_.load(std::memory_order_relaxed)) return;
  allowed_.store(allowed);
  allowed_.notify_all();
}

}  // namespace imaging

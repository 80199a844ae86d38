#pragma once
// Names in imaging/: types and functions CamelCase, constants kCamelCase, variables and fields
// camelCase, files snake_case after what they hold.
//
// Commits a fresh picture's memory on another processor while a decoder fills it, so that the
// decoder does not stop for the kernel at every new page.

#include <atomic>
#include <cstddef>
#include <thread>

#include "imaging/picture.h"

namespace imaging {

// Starts committing the picture's pages from the top; stops and waits when destroyed, which
// must happen before the picture's memory is freed. Contents are never changed, so the decoder
// may write anywhere at any time. Memory kept from a freed picture (committed already), small
// pictures, single-processor machines, kernels without the facility and a process that cannot
// start a thread get nothing.
class Prefault {
 public:
  // Paced, it commits only a window ahead of what the decoder reports with Reached, so that
  // memory the decoder gives back meanwhile is not outgrown by pages it has not yet filled.
  explicit Prefault(const Picture& picture, bool paced = false);
  ~Prefault();

  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;

  // The decoder has written the picture's first `bytes` bytes.
  void Reached(std::size_t bytes);

 private:
  void Commit(std::stop_token stop, std::uintptr_t begin, std::uintptr_t end);

  std::atomic<std::size_t> allowed_;  // bytes from the picture's start that may be committed
  std::jthread worker_;
};

}  // namespace imaging

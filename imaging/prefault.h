#pragma once
// Commits a fresh picture's memory on another processor while a decoder fills it, so that the
// decoder does not stop for the kernel at every new page.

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
  explicit Prefault(const Picture& picture);
  ~Prefault() = default;  // std::jthread asks the worker to stop and joins it

  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;

 private:
  std::jthread worker_;
};

}  // namespace imaging

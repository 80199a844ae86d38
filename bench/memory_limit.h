#pragma once
// A memory cgroup of its own for one child process, so that the child runs short of memory
// as on a machine under pressure. Made where this process may write one (cgroup v2 or v1,
// usually as root); removed again when destroyed, after the child has ended.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

class MemoryLimit {
 public:
  explicit MemoryLimit(std::size_t bytes);
  ~MemoryLimit();
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;

  // Empty when no cgroup could be made: why not is in `why()`.
  bool ok() const { return !dir_.empty(); }
  const std::string& why() const { return why_; }

  // The command line that runs `argv` inside the group, after writing `fillBytes` to the
  // file `filler` from inside it: the group starts full of written file pages, which every
  // allocation of the program must first reclaim.
  std::vector<std::string> Wrap(const std::vector<std::string>& argv, const std::string& filler,
                                std::size_t fillBytes) const;

 private:
  std::string dir_, why_;
};

}  // namespace bench

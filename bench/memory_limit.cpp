/*
 * Caps a child process's memory with a cgroup named after this process's id. The constructor sets
 * dir_ only once the directory is made and the limit written, so an empty dir_ means no group.
 * Wrap builds the shell command through which the child enters the group. The destructor removes
 * the directory, which the kernel refuses while a process is still in it.
 */
#include "bench/memory_limit.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bench {
namespace {

// The stream buffers the text, so a refusal by the kernel may show only at close; the state is
// read after it.
bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  return bool(file);
}

bool Contains(const std::string& path, const std::string& word) {
  std::ifstream file(path);
  std::string w;
  while (file >> w) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

MemoryLimit::MemoryLimit(std::size_t bytes) {
  namespace fs = std::filesystem;
  const std::string name = "/zonemap-bench-" + std::to_string(::getpid());
  // cgroup v2 where the root hands the memory controller down, else the v1 memory hierarchy.
  std::string dir, limitFile;
  if (Contains("/sys/fs/cgroup/cgroup.subtree_control", "memory")) {
    dir = "/sys/fs/cgroup" + name;
    limitFile = "memory.max";
  } else if (fs::exists("/sys/fs/cgroup/memory/memory.limit_in_bytes")) {
    dir = "/sys/fs/cgroup/memory" + name;
    limitFile = "memory.limit_in_bytes";
  } else {
    why_ = "no memory cgroup controller here";
    return;
  }
  std::error_code error;
  if (!fs::create_directory(dir, error)) {
    why_ = "cannot make a memory cgroup (" + error.message() + ")";
    return;
  }
  if (!Write(dir + "/" + limitFile, std::to_string(bytes))) {
    fs::remove(dir, error);
    why_ = "cannot set a memory cgroup's limit";
    return;
  }
  dir_ = dir;
}

MemoryLimit::~MemoryLimit() {
  std::error_code error;
  if (!dir_.empty()) std::filesystem::remove(dir_, error);
}

std::vector<std::string> MemoryLimit::Wrap(const std::vector<std::string>& argv,
                                           const std::string& filler, std::size_t fillBytes) const {
  // Joins the group, fills it with file pages, then becomes the command.
  const std::string script =
      "echo $$ > \"$1/cgroup.procs\" && head -c \"$2\" /dev/zero > \"$3\" && shift 3 && "
      "exec \"$@\"";
  // The second "sh" is $0, so dir_ is $1, the byte count $2 and the filler $3; shift 3 leaves argv
  // as "$@". The exec keeps the process id that has already joined the group.
  std::vector<std::string> wrapped = {"sh",  "-c", script, "sh", dir_, std::to_string(fillBytes),
                                      filler};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

}  // namespace bench

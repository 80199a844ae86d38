#include "file_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace file_faults {
namespace {

using FstatFunction = int (*)(int, struct stat*);
using StatFunction = int (*)(const char*, struct stat*);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

FstatFunction RealFstat() {
  static const auto real = reinterpret_cast<FstatFunction>(dlsym(RTLD_NEXT, "fstat"));
  return real;
}
StatFunction RealStat() {
  static const auto real = reinterpret_cast<StatFunction>(dlsym(RTLD_NEXT, "stat"));
  return real;
}
PreadFunction RealPread() {
  static const auto real = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread"));
  return real;
}

enum class Moment { kAfterOpen, kBeforeRead };

struct Plan {
  dev_t device = 0;
  ino_t inode = 0;
  Moment moment = Moment::kAfterOpen;
  std::size_t offset = 0;
  bool every = false;
  std::function<void()> change;
  bool keepTimestamps = false;
  timespec modified{}, changed{};
};

std::atomic<bool> armed{false};
std::atomic<bool> watching{false};  // armed, or the timestamps are kept
std::mutex mutex;                   // guards the plan and the count
Plan plan;
int changes = 0;
std::uint64_t bytesRead = 0;
std::string stalePath;  // stat() on this path answers staleStat
struct stat staleStat {};
thread_local bool changing = false;  // the change's own file calls pass untouched

void Arm(const std::string& path, Plan next) {
  struct stat st {};
  // A path that cannot be looked up leaves the previous plan and counts as they were.
  if (RealStat()(path.c_str(), &st) != 0) return;
  std::lock_guard lock(mutex);
  next.device = st.st_dev;
  next.inode = st.st_ino;
  next.modified = st.st_mtim;
  next.changed = st.st_ctim;
  // Replaces the whole plan, kept timestamps included, so KeepTimestamps() has to follow the
  // arming.
  plan = std::move(next);
  changes = 0;
  bytesRead = 0;
  armed = true;
  watching = true;
}

// Call with the lock held. A file renamed over the path has another inode and does not match,
// while one rewritten in place still does.
bool Watched(const struct stat& st) {
  return st.st_dev == plan.device && st.st_ino == plan.inode;
}

// Runs the change that is due, with the lock held. The change's own file calls pass untouched.
void Change() {
  // A one-off change disarms before it runs. The mutex is not recursive, so a change may call
  // Rewrite(), which takes no lock, but not Changes() or Clear().
  armed = plan.every;
  ++changes;
  changing = true;
  plan.change();
  changing = false;
}

// After every successful fstat() and stat(); only a look through a descriptor is the
// reader's first look.
void Looked(struct stat& st, bool throughDescriptor) {
  if (!watching || changing) return;
  std::lock_guard lock(mutex);
  if (!Watched(st)) return;
  if (plan.keepTimestamps) {
    st.st_mtim = plan.modified;
    st.st_ctim = plan.changed;
  }
  // `st` was filled before the change, so the caller still gets the old size.
  if (throughDescriptor && armed && plan.moment == Moment::kAfterOpen) Change();
}

// After every pread() that gave bytes.
void Read(int fd, ssize_t bytes) {
  if (!watching || changing) return;
  struct stat st {};
  if (RealFstat()(fd, &st) != 0) return;
  std::lock_guard lock(mutex);
  if (Watched(st)) bytesRead += std::uint64_t(bytes);
}

// Before every pread().
void Reading(int fd, std::size_t offset) {
  if (!armed || changing) return;
  std::lock_guard lock(mutex);
  // Checked again under the lock, as another thread may have run the change meanwhile. Only a
  // read's start counts: with offset 100 and reads of 64 bytes, those at 0 and 64 pass and the one
  // at 128 triggers.
  if (!armed || plan.moment != Moment::kBeforeRead || offset < plan.offset) return;
  struct stat st {};
  if (RealFstat()(fd, &st) == 0 && Watched(st)) Change();
}

}  // namespace

void AfterOpen(const std::string& path, std::function<void()> change) {
  Arm(path, {.moment = Moment::kAfterOpen, .change = std::move(change)});
}

void BeforeReadAt(const std::string& path, std::size_t offset, std::function<void()> change,
                  bool every) {
  Arm(path, {.moment = Moment::kBeforeRead,
             .offset = offset,
             .every = every,
             .change = std::move(change)});
}

// Watches the file at `path`, unless it is watched already; with the lock held.
void WatchLocked(const struct stat& st) {
  // Keeps an armed change, the counts and the first timestamps of the same file; another file
  // replaces them all.
  if (watching && Watched(st)) return;
  plan = Plan{};
  plan.device = st.st_dev;
  plan.inode = st.st_ino;
  plan.modified = st.st_mtim;
  plan.changed = st.st_ctim;
  changes = 0;
  bytesRead = 0;
  armed = false;
  watching = true;
}

void KeepTimestamps(const std::string& path) {
  struct stat st {};
  if (RealStat()(path.c_str(), &st) != 0) return;
  std::lock_guard lock(mutex);
  WatchLocked(st);
  plan.keepTimestamps = true;
}

void Watch(const std::string& path) {
  struct stat st {};
  if (RealStat()(path.c_str(), &st) != 0) return;
  std::lock_guard lock(mutex);
  WatchLocked(st);
}

void KeepStatOfPath(const std::string& path) {
  struct stat st {};
  if (RealStat()(path.c_str(), &st) != 0) return;
  std::lock_guard lock(mutex);
  stalePath = path;
  staleStat = st;
}

// The attributes kept for `path`, if any.
bool Stale(const char* path, struct stat* st) {
  std::lock_guard lock(mutex);
  // Compares the spelling of the path, not the file: "./a" does not match "a".
  if (stalePath.empty() || stalePath != path) return false;
  *st = staleStat;
  return true;
}

int Changes() {
  std::lock_guard lock(mutex);
  return changes;
}

std::uint64_t BytesRead() {
  std::lock_guard lock(mutex);
  return bytesRead;
}

// The counts stay readable afterwards, until the next arming or watching resets them.
void Clear() {
  std::lock_guard lock(mutex);
  armed = false;
  watching = false;
  plan = {};
  stalePath.clear();
}

void Rewrite(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
}

}  // namespace file_faults

// The stand-ins. The first look at a file through a descriptor is its first fstat().
extern "C" int fstat(int fd, struct stat* st) {
  const int result = file_faults::RealFstat()(fd, st);
  if (result == 0) file_faults::Looked(*st, true);
  return result;
}

extern "C" int stat(const char* path, struct stat* st) {
  if (path && file_faults::Stale(path, st)) return 0;
  const int result = file_faults::RealStat()(path, st);
  if (result == 0) file_faults::Looked(*st, false);
  return result;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  // Runs before the real read, which therefore sees the changed file. A negative offset is left to
  // the C library, since the cast would make it huge and pass any threshold.
  if (offset >= 0) file_faults::Reading(fd, std::size_t(offset));
  const ssize_t result = file_faults::RealPread()(fd, buffer, count, offset);
  if (result > 0) file_faults::Read(fd, result);
  return result;
}

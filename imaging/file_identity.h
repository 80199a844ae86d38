#pragma once
// The version of a file: what tells one version from another without reading it, whether it
// changed too recently for that alone to tell, and a hash of its bytes for when it did.
//
// Files are read through a descriptor of their own, never mapped: a mapping faults when its
// file shrinks under it, and picture files are rewritten in place by other programs while
// the editor works.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>

namespace imaging {

using Bytes = std::span<const std::uint8_t>;

// What tells one version of a file from another without reading it. The change time moves
// with every write, truncation, rename or link change and cannot be set back by anyone.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& other) const;
};

// A version of a file as it was read.
struct FileVersion {
  FileIdentity identity;
  // For a version read within two seconds of its last change, when another change may still
  // leave its identity as it is: a hash of its bytes (ContentHasher), which a later read must
  // find again to tell it is the same. 0 for a version read later.
  std::uint64_t recentHash = 0;
};

// The identity of the regular file at `path` now, through a newly opened descriptor: opening
// makes a network file system look at the file again, where stat() on the path may answer
// from attributes it cached before another machine rewrote it. Nothing when there is none.
std::optional<FileIdentity> Identify(const char* path);

// The wall clock that tells how long ago a file changed; tests move it instead of waiting.
using WallClock = timespec (*)();
// Null puts the system's clock back.
void SetWallClockForTests(WallClock clock);

// What one reading of a file made of it.
enum class Reading { kDone, kChanged, kFailed };
// Reads a file's first `size` bytes through `fd`; `recent` tells whether the file had changed
// too recently, before the reading began, for its identity alone to tell it.
using ReadFile = std::function<Reading(int fd, std::uint64_t size, bool recent)>;

// Reads the regular file at `path` through a descriptor of its own with `read`, between two
// looks at its identity through that descriptor; a file that changed meanwhile is read again
// after a pause, a few times at most. The identity of the version read; nothing when the file
// cannot be read, is not a regular file or kept changing.
std::optional<FileIdentity> ReadOneVersion(const char* path, const ReadFile& read);

// Two independent 32-bit checksums over bytes given in any number of pieces; never 0.
class ContentHasher {
 public:
  void Add(Bytes bytes);
  std::uint64_t Value() const;

 private:
  std::uint32_t crc_ = 0;    // zlib's crc32 of no bytes
  std::uint32_t adler_ = 1;  // zlib's adler32 of no bytes
};

// Reads the regular file at `path` a piece at a time and hashes it: its identity with the
// hash of all its bytes as `recentHash` whatever its age. `recent` tells whether it had
// changed too recently, before the reading began, for its identity alone to tell it. Nothing
// when it cannot be read or kept changing while it was read.
std::optional<FileVersion> ReadAndHashFile(const char* path, bool* recent);

}  // namespace imaging

#pragma once
// The version of a file: what tells one version from another without reading it, whether it
// changed too recently for that alone to tell, and the bytes the decoders read of it for when
// it did. One place decides whether a reading gave one version of the file (ReadOneVersion)
// and whether a file is still the version decoded (MatchFileVersion).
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
#include <vector>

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

// Two independent 32-bit checksums over bytes given in any number of pieces; never 0.
class ContentHasher {
 public:
  void Add(Bytes bytes);
  std::uint64_t Value() const;

 private:
  std::uint32_t crc_ = 0;    // zlib's crc32 of no bytes
  std::uint32_t adler_ = 1;  // zlib's adler32 of no bytes
};

// What the decoders read of a file: the decoders give the same answer for any file that holds
// the same bytes there, as long as it holds `least` bytes and, where they looked at where the
// file ends, has the same length. Bytes that no decoder read cannot change the picture.
struct BytesRead {
  struct Range {
    std::uint64_t offset;
    std::uint64_t length;
  };
  std::vector<Range> ranges;  // in the order read, each joined to the one it continues
  std::uint64_t hash = 0;     // ContentHasher of those bytes in that order; 0: not hashed
  std::uint64_t least = 0;    // the length the file must have at least
  bool length = false;        // the decoders looked at the file's exact length
};

// A version of a file as it was decoded.
struct FileVersion {
  FileIdentity identity;
  // Changed too recently, before the reading began, for its identity alone to tell a later
  // change that left the identity as it was: then `read` holds the hash of the bytes the
  // decoders read, which every later look compares until one begins clearly later.
  bool recent = false;
  BytesRead read;
};

// The identity of the regular file at `path` now, through a newly opened descriptor: opening
// makes a network file system look at the file again, where stat() on the path may answer
// from attributes it cached before another machine rewrote it. Nothing when there is none.
std::optional<FileIdentity> Identify(const char* path);

// The wall clock that tells how long ago a file changed (tests move it: for_testing.h).
using WallClock = timespec (*)();

// The most readings of what the decoders read that one load or one look at a file costs.
inline constexpr int kMaxReadings = 3;

// What one decoding of a file made of it.
enum class Reading { kDone, kChanged, kFailed };
// Decodes a file of `size` bytes through `fd`, noting in `read` what the decoders read, hashed
// where `hash` is true.
using ReadFile = std::function<Reading(int fd, std::uint64_t size, bool hash, BytesRead& read)>;

// Decodes the regular file at `path` with `read` through a descriptor of its own, between
// two looks at its identity through that descriptor, and decides whether what was read is
// of one version of the file. A file that changed too recently for its identity to tell has
// what was read read again and compared; so has one that changed during the decoding, whose
// picture stands when those bytes still hold (a file appended to after its picture data).
// Otherwise, after one short pause, it is decoded again: `readings` readings at most, of
// either kind. The version decoded last; nothing when the file cannot be read, is not a
// regular file, or changed at every reading.
std::optional<FileVersion> ReadOneVersion(const char* path, const ReadFile& read,
                                          int readings = kMaxReadings);

// How the file at a path compares with a version of it that was decoded, and how that is
// known.
enum class VersionMatch {
  kSameIdentity,  // its identity, which changed long enough before the look to tell
  kSameBytes,     // its identity, and the bytes the decoders read: read again and compared
  kChanged,       // another identity, or no file: nothing was read
  kChangedBytes,  // read again to find another identity or other bytes
};
inline bool Unchanged(VersionMatch match) {
  return match == VersionMatch::kSameIdentity || match == VersionMatch::kSameBytes;
}
// The readings left to decode the file again after such a look.
inline int ReadingsAfter(VersionMatch match) {
  return match == VersionMatch::kChangedBytes ? kMaxReadings - 1 : kMaxReadings;
}

// Whether the file at `path` is still `version`: by its identity through a newly opened
// descriptor, and for a recent version by the bytes the decoders read, read again. A look
// that begins clearly later than the version's last change makes it no longer recent.
VersionMatch MatchFileVersion(const char* path, FileVersion& version);

}  // namespace imaging

#pragma once
// A file's whole content, read into memory of its own, and the version of the file it is.
//
// The bytes are copied, never mapped: a mapping faults when its file shrinks under it, and
// picture files are rewritten in place by other programs while the editor works.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "imaging/decoders.h"

namespace imaging {

// What tells one version of a file from another without reading it. The change time moves
// with every write, truncation, rename or link change and cannot be set back by anyone.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  // For a version read within two seconds of its last change, when another change may still
  // leave the fields above as they are: a hash of its bytes (ContentHash), which a later read
  // must find again to tell it is the same. 0 for a version read later; not compared by ==.
  std::uint64_t recentHash = 0;

  bool operator==(const FileIdentity& other) const;
};

FileIdentity IdentityOf(const struct stat& st);
// The identity of the regular file at `path` now, or nothing when there is none.
std::optional<FileIdentity> Identify(const char* path);
// A hash of a file's bytes, never 0.
std::uint64_t ContentHash(Bytes bytes);

// The identity of the regular file at `path` with the ContentHash of its bytes as
// `recentHash` whatever its age, read a piece at a time rather than held whole; `recent`
// tells whether the file had changed too recently for its identity alone to tell it.
// Nothing when it cannot be read or kept changing while it was read.
std::optional<FileIdentity> HashFile(const char* path, bool* recent);

class FileBytes {
 public:
  // Reads the file. A file that changes while it is read is read again, a few times at
  // most; the bytes then held are the whole file as it was at one moment.
  explicit FileBytes(const char* path);

  // False when the file could not be opened, is not a regular file, kept changing while
  // it was read, or did not fit in memory.
  bool ok() const { return ok_; }
  Bytes bytes() const { return {data_.get(), size_}; }
  // The version the bytes were read from, taken from the descriptor that read them.
  const FileIdentity& identity() const { return identity_; }
  // Gives the memory of the whole pages before byte `upTo` back to the system. Those bytes
  // must not be read again: they read as zeros from now on.
  void Drop(std::size_t upTo);

 private:
  std::unique_ptr<std::uint8_t[], void (*)(void*)> data_{nullptr, std::free};
  std::size_t size_ = 0;
  FileIdentity identity_;
  bool ok_ = false;
};

}  // namespace imaging

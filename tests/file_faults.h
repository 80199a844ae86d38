#pragma once
// Changes a file at an exact moment of its reading by the picture loader, for the tests of
// files rewritten, truncated or deleted under the reader.
//
// The test programs that link file_faults.cpp stand in for fstat(), stat() and pread(): each call
// goes on to the C library as usual, and a call about the watched file first runs the
// change that is due, or answers with attributes kept from before; what pread() gives of it
// is counted. Only the file that the watched
// path names when it is armed is watched, so the test's own reads and writes of other files pass
// untouched.

#include <cstdint>
#include <functional>
#include <string>

namespace file_faults {

// Runs `change` once, right after the reader has first looked at the file through its own
// descriptor: the file is open, its identity taken, and nothing read yet.
void AfterOpen(const std::string& path, std::function<void()> change);

// Runs `change` before a read of the file that starts at `offset` bytes or later: once, or
// before every such read when `every` is true.
void BeforeReadAt(const std::string& path, std::size_t offset, std::function<void()> change,
                  bool every = false);

// From now on until Clear(), the timestamps of the file at `path` (the watched one, or now
// watched without a change) read as they were when it was first watched, through fstat()
// and stat() alike, as on a file system whose clock did not move on between two changes.
void KeepTimestamps(const std::string& path);

// From now on until Clear(), stat() on `path` answers what it answers now, whatever becomes
// of the file, as a network file system answers from attributes it cached; opening the path
// and fstat() see the file as it is.
void KeepStatOfPath(const std::string& path);

// From now on until Clear(), watches the file at `path` without changing it, to count what
// is read of it.
void Watch(const std::string& path);

// How often a change ran since the last arming; 0 shows that the reader never got there.
int Changes();

// The bytes pread() gave of the watched file since it was armed or watched, the changes' own
// reads not counted.
std::uint64_t BytesRead();

// Disarms.
void Clear();

// Writes a whole file in place (truncated, then written, keeping its inode), or a new one.
void Rewrite(const std::string& path, const std::string& bytes);

}  // namespace file_faults

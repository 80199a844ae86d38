#include "imaging/file_identity.h"

#include "imaging/for_testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "imaging/open_path.h"

namespace imaging {
namespace {

// The one pause before a file that changed under its reader is decoded again: time for a
// program saving it in pieces to finish.
constexpr long kPauseNs = 100'000'000;
// Bytes read again at a time to compare them.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
// How far a file's last change must lie before the moment its reading began for its
// identity alone to tell it: more than the coarsest step of file timestamps.
constexpr std::time_t kTimestampStepSeconds = 2;

WallClock wall_clock = nullptr;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// An open descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens `path`, of any length, for reading without waiting: a named pipe would otherwise wait
// for a writer.
FileDescriptor OpenForReading(const char* path) {
  return FileDescriptor(OpenPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

timespec WallNow() {
  if (wall_clock) return wall_clock();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

void Pause(long nanoseconds) {
  timespec left{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Whether a file whose identity was taken as `st`, read from the moment `readFrom` on, may
// have changed again since without its timestamps moving. File timestamps come from a clock
// that moves in steps of a few milliseconds, and some file systems keep them to a second or
// two; a file changed in the future counts as recent too.
bool ChangedRecently(const struct stat& st, timespec readFrom) {
  return st.st_ctim.tv_sec >= readFrom.tv_sec - kTimestampStepSeconds;  // or in the future
}

// Reads the ranges of `read` again through `fd` a piece at a time: whether they still hold the
// bytes hashed.
bool SameBytes(int fd, const BytesRead& read) {
  const std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[kPieceBytes]);
  if (!piece) return false;
  ContentHasher again;
  for (const BytesRead::Range& range : read.ranges) {
    for (std::uint64_t done = 0; done < range.length;) {
      const auto want = std::size_t(std::min<std::uint64_t>(kPieceBytes, range.length - done));
      ssize_t n;
      do {
        n = ::pread(fd, piece.get(), want, off_t(range.offset + done));
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return false;
      again.Add({piece.get(), std::size_t(n)});
      done += std::uint64_t(n);
    }
  }
  return again.Value() == read.hash;
}

// Whether a file of `length` bytes may be read as one of `size` bytes was, as far as its
// length goes.
bool LengthFits(const BytesRead& read, off_t length, off_t size) {
  return std::uint64_t(length) >= read.least && (!read.length || length == size);
}

// Reads again what the decoders read of a version of `size` bytes, between two looks at the
// identity. The identity after, when the bytes still hold and the length fits at both looks,
// with `began` set to the moment the reading began; nothing otherwise.
std::optional<struct stat> ReadAgainAndCompare(int fd, const BytesRead& read, off_t size,
                                               timespec* began) {
  struct stat before {};
  struct stat after {};
  if (::fstat(fd, &before) != 0 || !LengthFits(read, before.st_size, size)) return std::nullopt;
  *began = WallNow();
  if (!SameBytes(fd, read) || ::fstat(fd, &after) != 0 || !LengthFits(read, after.st_size, size)) {
    return std::nullopt;
  }
  return after;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         Same(modified, other.modified) && Same(changed, other.changed);
}

std::optional<FileIdentity> Identify(const char* path) {
  const FileDescriptor file = OpenForReading(path);
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return IdentityOf(st);
}

void SetWallClockForTesting(WallClock clock) {
  wall_clock = clock;
}

void ContentHasher::Add(Bytes bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const auto length = uInt(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    crc_ = std::uint32_t(crc32(crc_, bytes.data() + done, length));
    adler_ = std::uint32_t(adler32(adler_, bytes.data() + done, length));
    done += length;
  }
}

std::uint64_t ContentHasher::Value() const {
  return (std::uint64_t(crc_) << 32 | adler_) | 1;
}

std::optional<FileVersion> ReadOneVersion(const char* path, const ReadFile& read, int readings) {
  const FileDescriptor file = OpenForReading(path);
  if (file.get() < 0) return std::nullopt;
  bool paused = false;
  for (int used = 0; used < readings;) {
    struct stat before {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0) {
      return std::nullopt;
    }
    // Before the first byte is read: a change within a timestamp step of this moment may
    // land behind the reading and leave both the timestamps and the bytes read as they were.
    const bool recent = ChangedRecently(before, WallNow());
    FileVersion version{IdentityOf(before), recent, {}};
    const Reading reading = read(file.get(), std::uint64_t(before.st_size), recent, version.read);
    ++used;
    struct stat after {};
    if (reading == Reading::kFailed || ::fstat(file.get(), &after) != 0) return std::nullopt;
    const bool stood = reading == Reading::kDone && IdentityOf(after) == version.identity;
    if (stood && !recent) return version;
    // Compared also where the decoders gave no picture: a reading half of one version and
    // half of the next often gives none. Only a reading that found every byte it asked for
    // can stand, and only where the bytes were hashed.
    if (used < readings && recent && reading == Reading::kDone &&
        LengthFits(version.read, after.st_size, before.st_size)) {
      ++used;
      timespec began{};
      if (const std::optional<struct stat> now =
              ReadAgainAndCompare(file.get(), version.read, before.st_size, &began)) {
        version.identity = IdentityOf(*now);
        version.recent = ChangedRecently(*now, began);
        return version;
      }
      if (used == readings) return std::nullopt;
    } else if (used == readings) {
      // Decoded last and unchanged meanwhile: the next look compares its bytes.
      return stood ? std::optional(std::move(version)) : std::nullopt;
    }
    if (!paused) {
      Pause(kPauseNs);
      paused = true;
    }
  }
  return std::nullopt;
}

VersionMatch MatchFileVersion(const char* path, FileVersion& version) {
  const FileDescriptor file = OpenForReading(path);
  struct stat before {};
  if (file.get() < 0 || ::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) ||
      !(IdentityOf(before) == version.identity)) {
    return VersionMatch::kChanged;
  }
  if (!version.recent) return VersionMatch::kSameIdentity;
  const timespec began = WallNow();
  struct stat after {};
  if (!SameBytes(file.get(), version.read) || ::fstat(file.get(), &after) != 0 ||
      !(IdentityOf(after) == version.identity)) {
    return VersionMatch::kChangedBytes;
  }
  // Read clearly after its last change: the identity tells from now on.
  version.recent = ChangedRecently(before, began);
  return VersionMatch::kSameBytes;
}

}  // namespace imaging

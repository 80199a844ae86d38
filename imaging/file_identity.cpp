#include "imaging/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace imaging {
namespace {

// Reads of the same file before giving up on one that keeps changing, and the pause before the
// second. Each pause doubles the one before, so that a program still writing the file has
// 127 ms in all to finish; the pauses come only where a file changed under its reader.
constexpr int kAttempts = 8;
constexpr long kFirstPauseNs = 1'000'000;
// Bytes hashed at a time.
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

// Opens `path` for reading without waiting: a named pipe would otherwise wait for a writer.
FileDescriptor OpenForReading(const char* path) {
  return FileDescriptor(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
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

// Hashes the file's first `size` bytes; kChanged when it is shorter or longer.
Reading HashPieces(int fd, std::uint64_t size, ContentHasher& hasher) {
  const std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[kPieceBytes]);
  if (!piece) return Reading::kFailed;
  for (std::uint64_t done = 0;;) {
    const std::size_t want =
        done < size ? std::size_t(std::min<std::uint64_t>(kPieceBytes, size - done)) : 1;
    ssize_t n;
    do {
      n = ::pread(fd, piece.get(), want, off_t(done));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Reading::kFailed;
    if (done == size) return n == 0 ? Reading::kDone : Reading::kChanged;
    if (n == 0) return Reading::kChanged;
    hasher.Add({piece.get(), std::size_t(n)});
    done += std::uint64_t(n);
  }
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

void SetWallClockForTests(WallClock clock) {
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

std::optional<FileIdentity> ReadOneVersion(const char* path, const ReadFile& read) {
  const FileDescriptor file = OpenForReading(path);
  if (file.get() < 0) return std::nullopt;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) Pause(kFirstPauseNs << (attempt - 1));
    struct stat before {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0) {
      return std::nullopt;
    }
    // Before the first byte is read: a change within a timestamp step of this moment may
    // land behind the reading and leave both the timestamps and the bytes read as they were.
    const bool recent = ChangedRecently(before, WallNow());
    const Reading reading = read(file.get(), std::uint64_t(before.st_size), recent);
    struct stat after {};
    if (reading == Reading::kFailed || ::fstat(file.get(), &after) != 0) return std::nullopt;
    if (reading == Reading::kDone && IdentityOf(after) == IdentityOf(before)) {
      return IdentityOf(before);
    }
  }
  return std::nullopt;
}

std::optional<FileVersion> ReadAndHashFile(const char* path, bool* recent) {
  ContentHasher hasher;
  bool changedRecently = true;
  const std::optional<FileIdentity> identity =
      ReadOneVersion(path, [&](int fd, std::uint64_t size, bool isRecent) {
        hasher = ContentHasher();
        changedRecently = isRecent;
        return HashPieces(fd, size, hasher);
      });
  if (!identity) return std::nullopt;
  *recent = changedRecently;
  return FileVersion{*identity, hasher.Value()};
}

}  // namespace imaging

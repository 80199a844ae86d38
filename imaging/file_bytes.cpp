#include "imaging/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/picture_memory.h"

namespace imaging {
namespace {

// Reads of the same file before giving up on one that keeps changing.
constexpr int kAttempts = 4;
// Bytes asked for in one read.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Bytes compared at a time when a file is read a second time.
constexpr std::size_t kCompareBytes = std::size_t{64} << 10;
// File timestamps come from a clock that moves in steps of a few milliseconds, and some file
// systems keep them to a second or two. A file changed this recently may change again
// without its timestamps moving, so its content is read twice and must match.
constexpr std::time_t kTimestampStepSeconds = 2;

enum class Read { kDone, kChanged, kFailed };

using Buffer = std::unique_ptr<std::uint8_t[], void (*)(void*)>;

// Large buffers are aligned to huge pages and asked to be backed by them: every fresh page
// costs the kernel a fault, and a file of tens of megabytes takes thousands of small ones,
// which on some machines costs more than reading the file.
bool HugeBuffer(std::size_t size) {
  return size >= kHugePageBytes;
}

Buffer AllocateBuffer(std::size_t size) {
  void* data = nullptr;
  const bool huge = HugeBuffer(size);
  if (::posix_memalign(&data, huge ? kHugePageBytes : alignof(std::max_align_t), size) != 0)
    return {nullptr, std::free};
  if (huge) ::madvise(data, size / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);  // a hint
  return {static_cast<std::uint8_t*>(data), std::free};
}

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

ssize_t ReadAt(int fd, void* out, std::size_t count, std::size_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, out, count, off_t(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

// Whether the file ends at `size` bytes.
Read EndsAt(int fd, std::size_t size) {
  std::uint8_t beyond;
  const ssize_t n = ReadAt(fd, &beyond, 1, size);
  return n < 0 ? Read::kFailed : n == 0 ? Read::kDone : Read::kChanged;
}

// Reads the file's first `size` bytes into `out`; kChanged when it is shorter or longer.
Read ReadInto(int fd, std::uint8_t* out, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ReadAt(fd, out + done, std::min(kChunkBytes, size - done), done);
    if (n < 0) return Read::kFailed;
    if (n == 0) return Read::kChanged;
    done += std::size_t(n);
  }
  return EndsAt(fd, size);
}

// Reads the file's first `size` bytes a piece at a time, handing each to `take` with its
// offset; kChanged when the file is shorter or longer, or when `take` refuses a piece.
template <typename Take>
Read ReadPieces(int fd, std::size_t size, Take take) {
  std::uint8_t chunk[kCompareBytes];
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ReadAt(fd, chunk, std::min(sizeof chunk, size - done), done);
    if (n < 0) return Read::kFailed;
    if (n == 0 || !take(Bytes{chunk, std::size_t(n)}, done)) return Read::kChanged;
    done += std::size_t(n);
  }
  return EndsAt(fd, size);
}

// Reads the file again; kChanged unless it still holds exactly `bytes`.
Read Compare(int fd, const std::uint8_t* bytes, std::size_t size) {
  return ReadPieces(fd, size, [bytes](Bytes piece, std::size_t at) {
    return std::memcmp(piece.data(), bytes + at, piece.size()) == 0;
  });
}

bool ChangedRecently(const struct stat& st) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return st.st_ctim.tv_sec >= now.tv_sec - kTimestampStepSeconds;  // or in the future
}

// Two independent 32-bit checksums, both from zlib, over bytes given in any number of pieces.
class Hasher {
 public:
  void Add(Bytes bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const auto length = uInt(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
      crc_ = crc32(crc_, bytes.data() + done, length);
      adler_ = adler32(adler_, bytes.data() + done, length);
      done += length;
    }
  }
  std::uint64_t Value() const { return (std::uint64_t(crc_) << 32 | (adler_ & 0xFFFFFFFFu)) | 1; }

 private:
  uLong crc_ = crc32(0, nullptr, 0);
  uLong adler_ = adler32(0, nullptr, 0);
};

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// One read of the whole file, between two looks at its identity through the same descriptor:
// a write, truncation or deletion during the read moves the identity.
Read ReadOnce(int fd, Buffer& data, std::size_t& size, FileIdentity& identity) {
  struct stat before {};
  if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0 ||
      std::uint64_t(before.st_size) > SIZE_MAX) {
    return Read::kFailed;
  }
  if (std::size_t(before.st_size) != size) {
    data.reset();
    size = std::size_t(before.st_size);
    if (size > 0) data = AllocateBuffer(size);
    if (size > 0 && !data) return Read::kFailed;
  }

  const bool recent = ChangedRecently(before);
  Read read = ReadInto(fd, data.get(), size);
  if (read == Read::kDone && recent) read = Compare(fd, data.get(), size);
  if (read != Read::kDone) return read;
  struct stat after {};
  if (::fstat(fd, &after) != 0) return Read::kFailed;
  identity = IdentityOf(before);
  if (!(IdentityOf(after) == identity)) return Read::kChanged;
  if (recent) identity.recentHash = ContentHash({data.get(), size});
  return Read::kDone;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         Same(modified, other.modified) && Same(changed, other.changed);
}

std::uint64_t ContentHash(Bytes bytes) {
  Hasher hasher;
  hasher.Add(bytes);
  return hasher.Value();
}

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<FileIdentity> Identify(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> HashFile(const char* path, bool* recent) {
  const Descriptor file{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return std::nullopt;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat before {};
    if (::fstat(file.fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0) {
      return std::nullopt;
    }
    Hasher hasher;
    const Read read = ReadPieces(file.fd, std::size_t(before.st_size), [&](Bytes piece, auto) {
      hasher.Add(piece);
      return true;
    });
    struct stat after {};
    if (read == Read::kFailed || ::fstat(file.fd, &after) != 0) return std::nullopt;
    if (read == Read::kDone && IdentityOf(after) == IdentityOf(before)) {
      FileIdentity identity = IdentityOf(before);
      identity.recentHash = hasher.Value();
      *recent = ChangedRecently(before);
      return identity;
    }
  }
  return std::nullopt;
}

FileBytes::FileBytes(const char* path) {
  // Not blocking: opening a named pipe would otherwise wait for a writer.
  const Descriptor file{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Read read = ReadOnce(file.fd, data_, size_, identity_);
    if (read != Read::kChanged) {
      ok_ = read == Read::kDone;
      break;
    }
  }
  if (!ok_) {
    data_.reset();
    size_ = 0;
  }
}

void FileBytes::Drop(std::size_t upTo) {
  // Whole huge pages where the buffer has them: giving back part of one splits it first.
  const auto page = HugeBuffer(size_) ? std::uintptr_t(kHugePageBytes)
                                       : std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data_.get());
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + std::min(upTo, size_)) / page * page;
  // The buffer's own pages: dropping them changes nothing but their contents.
  if (data_ && end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace imaging

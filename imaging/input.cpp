/*
 * Serves the decoders' requests for bytes, from memory or from a file through a single block, and
 * keeps account of what their answer depended on. An Input shifts offsets by its base, clips
 * requests to its own size, notes when the end mattered and passes file requests to the FileReader
 * that its copies and parts share. The reader moves its block to wherever it is asked, and its
 * bytes all come through Fill, which records them for a later comparison.
 */
#include "imaging/input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace imaging {
namespace {

ssize_t ReadAt(int fd, void* out, std::size_t count, std::uint64_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, out, count, off_t(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

FileReader::FileReader(int fd, std::uint64_t size, bool hash, BytesRead& read)
    : fd_(fd), size_(size), hash_(hash), read_(read) {}

bool FileReader::Allocate() {
  if (block_) return true;
  // A small file needs no more than its size.
  capacity_ = std::size_t(std::max<std::uint64_t>(1, std::min<std::uint64_t>(kMaxGetBytes, size_)));
  block_.reset(new (std::nothrow) std::uint8_t[capacity_]);
  failed_ = !block_;
  return !failed_;
}

// All or nothing: a range that breaks off is neither hashed nor listed, and the flag it sets makes
// later calls return at once.
bool FileReader::Fill(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  if (changed_ || failed_) return false;
  for (std::size_t done = 0; done < count;) {
    const ssize_t n = ReadAt(fd_, out + done, count - done, offset + done);
    if (n <= 0) {
      // Shorter than its identity says: it changed, and is read again from the start.
      (n == 0 ? changed_ : failed_) = true;
      return false;
    }
    done += std::size_t(n);
  }
  // Hash and ranges must advance together, since the comparison reads the ranges again in list
  // order. Fills of 262144 bytes at 0 and then at 262144 become one range of 524288.
  if (hash_) {
    hasher_.Add({out, count});
    read_.hash = hasher_.Value();
    std::vector<BytesRead::Range>& ranges = read_.ranges;
    if (!ranges.empty() && ranges.back().offset + ranges.back().length == offset) {
      ranges.back().length += count;
    } else {
      ranges.push_back({offset, count});
    }
  }
  return true;
}

Bytes FileReader::Get(std::uint64_t offset, std::size_t count) {
  if (offset >= size_ || !Allocate()) return {};
  count = std::size_t(std::min<std::uint64_t>({count, capacity_, size_ - offset}));
  const std::uint64_t end = start_ + length_;
  if (offset >= start_ && offset + count <= end) return {block_.get() + (offset - start_), count};
  // The bytes held from `offset` on stay, and the block is filled up after them, so that a
  // file read front to back is read once, in order.
  std::size_t kept = 0;
  // With bytes 0 to 262144 of a large file held, a request for 1000 at 262000 moves the last 144
  // to the front and reads 262000 more from 262144 on. A request before the block keeps nothing.
  if (offset >= start_ && offset < end) {
    kept = std::size_t(end - offset);
    std::memmove(block_.get(), block_.get() + (offset - start_), kept);
  }
  start_ = offset;
  length_ = kept;
  const auto more = std::size_t(std::min<std::uint64_t>(capacity_ - kept, size_ - offset - kept));
  if (!Fill(offset + kept, block_.get() + kept, more)) {
    length_ = 0;
    return {};
  }
  length_ += more;
  return {block_.get(), count};
}

// Gives the rest of the block without topping it up, so the answer may be a single byte even far
// from the end.
Bytes FileReader::Next(std::uint64_t offset) {
  if (offset >= start_ && offset < start_ + length_ && !changed_ && !failed_) {
    return {block_.get() + (offset - start_), std::size_t(start_ + length_ - offset)};
  }
  return Get(offset, kMaxGetBytes);
}

std::size_t FileReader::Read(std::uint64_t offset, void* out, std::size_t count) {
  if (offset >= size_) return 0;
  count = std::size_t(std::min<std::uint64_t>(count, size_ - offset));
  auto* to = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    const bool held = at >= start_ && at < start_ + length_;
    // With the first 262144 bytes held, a read of 600000 from 0 copies those, then fetches the
    // other 337856 directly. A smaller remainder goes through the block, which then serves the
    // reads after it.
    if (!held && count - done >= kMaxGetBytes) {
      // Large reads go straight to the caller's memory.
      if (!Allocate() || !Fill(at, to + done, count - done)) break;
      done = count;
      break;
    }
    const Bytes piece = Next(at);
    if (piece.empty()) break;
    const std::size_t n = std::min(piece.size(), count - done);
    std::memcpy(to + done, piece.data(), n);
    done += n;
  }
  return done;
}

// A yes records only a lower bound, counted from the start of the file: 50 bytes of a part based
// at 1000 need 1050. A no ties the answer to the exact length, as a longer file might have said
// yes.
bool Input::Holds(std::uint64_t bytes) const {
  if (bytes > size_) {
    SawEnd();
    return false;
  }
  if (file_) file_->Needs(base_ + bytes);
  return true;
}

Bytes Input::Get(std::uint64_t offset, std::size_t count) const {
  // Subtracting after the offset test keeps the sum from overflowing. Of 100 bytes, 10 at 90 leave
  // the end unnoticed; 11 do not.
  if (offset >= size_ || count > size_ - offset) SawEnd();
  if (offset >= size_) return {};
  count = std::size_t(std::min<std::uint64_t>(count, size_ - offset));
  if (!file_) return bytes_.subspan(std::size_t(base_ + offset), count);
  return file_->Get(base_ + offset, count);
}

Bytes Input::Next(std::uint64_t offset) const {
  if (offset >= size_) {
    SawEnd();
    return {};
  }
  const auto left = std::size_t(std::min<std::uint64_t>(size_ - offset, SIZE_MAX));
  if (!file_) return bytes_.subspan(std::size_t(base_ + offset), left);
  const Bytes next = file_->Next(base_ + offset);
  // The block may run on past the end of a part.
  return next.first(std::min(next.size(), left));
}

std::size_t Input::Read(std::uint64_t offset, void* out, std::size_t count) const {
  if (offset >= size_ || count > size_ - offset) SawEnd();
  if (offset >= size_) return 0;
  count = std::size_t(std::min<std::uint64_t>(count, size_ - offset));
  if (file_) return file_->Read(base_ + offset, out, count);
  if (count > 0) std::memcpy(out, bytes_.data() + base_ + offset, count);
  return count;
}

// Clipping notes nothing about the length: of 100 bytes, 50 from 80 on give 20, and any from 120
// on give an empty part at the end.
Input Input::Part(std::uint64_t offset, std::uint64_t size) const {
  Input part = *this;
  part.base_ = base_ + std::min(offset, size_);
  part.size_ = std::min(size, size_ - std::min(offset, size_));
  return part;
}

}  // namespace imaging

#pragma once
// A picture file as the decoders read it: bytes held in memory, or a file read through its
// open descriptor a block at a time as far as a decoder asks, so that a file of any size
// that is no picture costs no more than its first bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/file_identity.h"

namespace imaging {

// The most that Input::Get gives at once, and the size of a file's block in memory.
inline constexpr std::size_t kMaxGetBytes = std::size_t{256} << 10;

// Reads the file open as `fd` up to `size` bytes, the size its identity was taken with, and
// notes in `read` what the decoders learnt of the file's length and, where `hash` is true,
// the ranges they read with their hash. A file found shorter counts as changed, and from then
// on, or after a failed read, nothing more is read.
class FileReader {
 public:
  FileReader(int fd, std::uint64_t size, bool hash, BytesRead& read);

  std::uint64_t size() const { return size_; }
  bool changed() const { return changed_; }
  bool failed() const { return failed_; }

  // See Input.
  Bytes Get(std::uint64_t offset, std::size_t count);
  Bytes Next(std::uint64_t offset);
  std::size_t Read(std::uint64_t offset, void* out, std::size_t count);

  // The decoders learnt where the file ends.
  void SawLength() { read_.length = true; }
  // The decoders rely on the file holding `bytes` bytes at least.
  void Needs(std::uint64_t bytes) { read_.least = std::max(read_.least, bytes); }

 private:
  bool Allocate();
  // Reads exactly `count` bytes at `offset`, which lie within the size, noting them.
  bool Fill(std::uint64_t offset, std::uint8_t* out, std::size_t count);

  int fd_;
  std::uint64_t size_;
  bool hash_;
  BytesRead& read_;
  bool changed_ = false;
  bool failed_ = false;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t capacity_ = 0;
  std::uint64_t start_ = 0;  // the file offset of the block's first byte
  std::size_t length_ = 0;   // bytes the block holds
  ContentHasher hasher_;
};

// What a decoder reads: a span of memory, or a file through a FileReader, or a part of
// either. A handle: copies read the same bytes.
class Input {
 public:
  explicit Input(Bytes bytes) : bytes_(bytes), size_(bytes.size()) {}
  explicit Input(FileReader& file) : file_(&file), size_(file.size()) {}

  // The input's length. Asked of a file, it makes what the decoders read depend on where the
  // file ends; where a lower bound will do, ask Holds.
  std::uint64_t size() const {
    SawEnd();
    return size_;
  }
  // Whether the input holds `bytes` bytes at least. Asked of a file, what the decoders read
  // depends on its length only as far as this answer goes.
  bool Holds(std::uint64_t bytes) const;
  // `count` contiguous bytes at `offset` (at most kMaxGetBytes), valid until the next call on
  // this input or any other of the same file; fewer only where the input ends or fails.
  Bytes Get(std::uint64_t offset, std::size_t count) const;
  // One contiguous byte at `offset` at least, and whatever follows it in memory; empty only
  // where the input ends or fails. Valid as long as Get's answer.
  Bytes Next(std::uint64_t offset) const;
  // Copies up to `count` bytes at `offset`; fewer only where the input ends or fails.
  std::size_t Read(std::uint64_t offset, void* out, std::size_t count) const;
  // The `size` bytes from `offset` on, as far as there are any.
  Input Part(std::uint64_t offset, std::uint64_t size) const;

 private:
  // A decoder asked about the end of the input: of a file, where it ends.
  void SawEnd() const {
    if (file_) file_->SawLength();
  }

  FileReader* file_ = nullptr;
  Bytes bytes_;
  std::uint64_t base_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace imaging

#pragma once
// A file's whole content, mapped read-only into memory.

#include <cstddef>

#include "imaging/decoders.h"

namespace imaging {

class FileBytes {
 public:
  explicit FileBytes(const char* path);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False when the file could not be opened or is not a regular file.
  bool ok() const { return ok_; }
  Bytes bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  bool ok_ = false;
};

}  // namespace imaging

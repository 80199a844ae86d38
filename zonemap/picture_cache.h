#pragma once
// The untinted picture of a control's file, kept between resets while the file is unchanged,
// and the rectangles of the shown picture that highlight passes have tinted since.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <QRect>

#include "imaging/picture.h"

namespace zonemap {

// What tells one version of a file from another without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileIdentity& other) const;
};

// The identity of a regular file, or nothing when it cannot be found.
std::optional<FileIdentity> Identify(const std::string& path);

class PictureCache {
 public:
  // Keeps a copy of `picture`, decoded from a file of this identity.
  void Keep(const imaging::Picture& picture, const FileIdentity& identity);
  void Forget();

  // True when the cache holds the untinted picture of this file version, of the shown size.
  bool Matches(const FileIdentity& identity, const imaging::Picture& shown) const;

  // Notes a rectangle of the shown picture that was tinted.
  void Tinted(const QRect& rect);
  // Copies the untinted pixels back over every rectangle tinted since the last restore and
  // returns those rectangles.
  std::vector<QRect> Restore(imaging::Picture& shown);

 private:
  std::optional<imaging::Picture> untinted_;
  FileIdentity identity_;
  std::vector<QRect> tinted_;
};

}  // namespace zonemap

#pragma once
// The untinted picture of a control's file, kept between resets while the file is unchanged,
// and the rectangles of the shown picture that highlight passes have tinted since.

#include "zonemap/internal/boundary.h"

#include <optional>
#include <string>
#include <vector>

#include <QRect>

#include "imaging/file_bytes.h"
#include "imaging/picture.h"
#include "zonemap/zonemap.h"

namespace zonemap {

using imaging::FileIdentity;

// The identity of a regular file, or nothing when it cannot be found.
std::optional<FileIdentity> Identify(const std::string& path);

// One highlight pass: the areas it tinted, each pixel inside them once, by `amount`.
struct TintPass {
  std::vector<ZonemapArea> areas;
  int amount = 0;
};

class PictureCache {
 public:
  // Keeps a copy of `picture`, decoded from a file of this identity.
  void Keep(const imaging::Picture& picture, const FileIdentity& identity);
  void Forget();

  // True when the cache holds the untinted picture of this file version, of the shown size.
  bool Matches(const FileIdentity& identity, const imaging::Picture& shown) const;
  // For a copy read soon after its file changed, when a further change might not have moved
  // the identity: reads the file at `path` and tells whether it still holds the same bytes.
  // True at once for any other copy.
  bool Confirm(const std::string& path);

  // Notes a highlight pass over the shown picture and the rectangles it wrote.
  void Tinted(const std::vector<QRect>& rects, TintPass pass);
  // Copies the untinted pixels back over every rectangle tinted since the last restore and
  // returns those rectangles.
  std::vector<QRect> Restore(imaging::Picture& shown);
  // Copies the untinted pixels back over one rectangle, which must lie inside the picture.
  void RestoreRect(imaging::Picture& shown, const QRect& rect) const;
  // Takes the shown picture as untinted but for `pass`, whose pixels lie inside `rects`.
  void Replace(const std::vector<QRect>& rects, TintPass pass);

  // What the shown picture holds beyond the untinted one: the one pass since the last
  // restore (no areas when none); nothing when passes were stacked or no copy is kept.
  const TintPass* Shown() const { return shown_ ? &*shown_ : nullptr; }

 private:
  void Note(const QRect& rect);

  std::optional<imaging::Picture> untinted_;
  FileIdentity identity_;
  std::vector<QRect> tinted_;
  std::optional<TintPass> shown_;
};

}  // namespace zonemap

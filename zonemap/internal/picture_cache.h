#pragma once
// What it takes to show a control's file untinted again without decoding it, kept while the
// file is unchanged: the untinted pixels under everything highlight passes have tinted (the
// shown picture holds the rest), and the rectangles they tinted.

#include "zonemap/internal/boundary.h"

#include <optional>
#include <vector>

#include <QRect>

#include "imaging/file_identity.h"
#include "imaging/picture.h"
#include "zonemap/internal/tint_backup.h"
#include "zonemap/zonemap.h"

namespace zonemap {

using imaging::FileVersion;

// One highlight pass: the areas it tinted, each pixel inside them once, by the control's tint.
struct TintPass {
  std::vector<ZonemapArea> areas;
};

class PictureCache {
 public:
  // Starts keeping the untinted pixels of `picture`, decoded from this file version and not
  // tinted yet. Keeps nothing when there is no address space for them.
  void Keep(const imaging::Picture& picture, FileVersion version);
  void Forget();

  // True when the cache holds the untinted pixels of a picture of the shown size.
  bool Holds(const imaging::Picture& shown) const;
  // The file version the kept pixels were decoded from, which a look at the file updates.
  FileVersion& version() { return version_; }

  // Tints the areas in the shown picture as TintAreas does, saving the untinted pixels first
  // while a picture is kept.
  std::vector<QRect> Tint(imaging::Picture& shown, const std::vector<const ZonemapArea*>& areas,
                          int amount);
  std::vector<QRect> Tint(imaging::Picture& shown, const std::vector<const ZonemapArea*>& areas,
                          int amount, const QRect& clip);
  // Notes a highlight pass over the shown picture and the rectangles it wrote.
  void Tinted(const std::vector<QRect>& rects, TintPass pass);
  // Copies the untinted pixels back over everything tinted since the last restore and returns
  // the rectangles tinted.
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

  TintBackup untinted_;
  FileVersion version_;
  std::vector<QRect> tinted_;
  std::optional<TintPass> shown_;
};

}  // namespace zonemap

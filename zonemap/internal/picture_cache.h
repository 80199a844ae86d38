#pragma once
// What it takes to show a control's file untinted again without decoding it, kept while the
// file is unchanged: the untinted pixels under everything highlight passes have tinted (the
// shown picture holds the rest), and the rectangles they tinted.

#include "zonemap/internal/boundary.h"

#include <vector>

#include <QRect>

#include "imaging/file_identity.h"
#include "imaging/picture.h"
#include "zonemap/internal/tint_backup.h"
#include "zonemap/zonemap.h"

namespace zonemap {

using imaging::FileVersion;

// What the shown picture holds beyond the untinted one.
enum class ShownTint {
  kNothing,  // nothing tinted since the last restore
  kOnePass,  // one highlight pass over shownAreas(), each pixel inside them once
  kUnknown,  // passes stacked on each other, or no untinted pixels kept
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
  // Notes a highlight pass over `areas` and the rectangles it wrote.
  void Tinted(const std::vector<QRect>& rects, std::vector<ZonemapArea> areas);
  // Copies the untinted pixels back over everything tinted since the last restore and returns
  // the rectangles tinted.
  std::vector<QRect> Restore(imaging::Picture& shown);
  // Copies the untinted pixels back over one rectangle, which must lie inside the picture.
  void RestoreRect(imaging::Picture& shown, const QRect& rect) const;
  // Takes the shown picture as untinted but for one pass over `areas`, whose pixels lie
  // inside `rects`.
  void Replace(const std::vector<QRect>& rects, std::vector<ZonemapArea> areas);

  ShownTint shown() const { return shown_; }
  // The areas of the one pass shown; none unless shown() is kOnePass.
  const std::vector<ZonemapArea>& shownAreas() const { return shownAreas_; }

 private:
  void Note(const QRect& rect);
  void Show(std::vector<ZonemapArea> areas);

  TintBackup untinted_;
  FileVersion version_;
  std::vector<QRect> tinted_;
  ShownTint shown_ = ShownTint::kUnknown;
  std::vector<ZonemapArea> shownAreas_;
};

}  // namespace zonemap

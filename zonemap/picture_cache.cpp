/*
 * Tracks how the shown picture differs from the untinted one, so that a tint can be undone without
 * decoding the file again. Keep reserves the backup; Tint then saves pixels just before they are
 * written, and the caller reports the pass through Tinted or Replace, since Tint itself records no
 * rectangles or areas. Restore copies the saved pixels back and hands out the recorded rectangles.
 */
#include "zonemap/internal/picture_cache.h"

#include <algorithm>
#include <cstring>

#include "zonemap/internal/tint.h"

namespace zonemap {
namespace {

// Past this many rectangles one rectangle over the whole picture is cheaper to keep.
constexpr std::size_t kMaxRects = 256;

}  // namespace

void PictureCache::Keep(const imaging::Picture& picture, FileVersion version) {
  Forget();
  // On either failure the state stays as Forget left it, kUnknown, so Update in rehighlight.cpp
  // declines and a full reset and highlight follow.
  if (!picture.pixels || !untinted_.Reserve(picture.width, picture.height)) return;
  version_ = std::move(version);
  Show({});
}

void PictureCache::Forget() {
  untinted_.Release();
  tinted_.clear();
  shown_ = ShownTint::kUnknown;
  shownAreas_.clear();
}

bool PictureCache::Holds(const imaging::Picture& shown) const {
  return untinted_.reserved() && untinted_.width() == shown.width &&
         untinted_.height() == shown.height;
}

void PictureCache::Show(std::vector<ZonemapArea> areas) {
  shown_ = areas.empty() ? ShownTint::kNothing : ShownTint::kOnePass;
  shownAreas_ = std::move(areas);
}

void PictureCache::Note(const QRect& rect) {
  if (rect.isEmpty()) return;
  // A rectangle that arrives when 256 are held replaces them all with one over the whole picture,
  // which covers it too.
  if (tinted_.size() >= kMaxRects) {
    tinted_.assign(1, QRect(0, 0, untinted_.width(), untinted_.height()));
  } else {
    tinted_.push_back(rect);
  }
}

std::vector<QRect> PictureCache::Tint(imaging::Picture& shown,
                                      const std::vector<const ZonemapArea*>& areas, int amount) {
  return Tint(shown, areas, amount, QRect(0, 0, shown.width, shown.height));
}

std::vector<QRect> PictureCache::Tint(imaging::Picture& shown,
                                      const std::vector<const ZonemapArea*>& areas, int amount,
                                      const QRect& clip) {
  if (!Holds(shown)) return TintAreas(shown, areas, amount, clip);
  for (const ZonemapArea* a : areas) untinted_.AdviseHugePages(AreaRect(*a, shown) & clip);
  // Save runs before each run is tinted; called afterwards, it would store tinted pixels as
  // untinted ones.
  return TintAreas(shown, areas, amount, clip,
                   [&](int y, int from, int to) { untinted_.Save(shown, y, from, to); });
}

void PictureCache::Tinted(const std::vector<QRect>& rects, std::vector<ZonemapArea> areas) {
  if (!untinted_.reserved()) return;
  for (const QRect& rect : rects) Note(rect);
  if (areas.empty()) return;  // tinted nothing
  // A pass over pixels that an earlier one already tinted tints them twice.
  if (shown_ == ShownTint::kNothing) {
    Show(std::move(areas));
  } else {
    shown_ = ShownTint::kUnknown;
    shownAreas_.clear();
  }
}

std::vector<QRect> PictureCache::Restore(imaging::Picture& shown) {
  std::vector<QRect> restored;
  restored.swap(tinted_);
  untinted_.RestoreAll(shown);
  Show({});
  return restored;
}

void PictureCache::RestoreRect(imaging::Picture& shown, const QRect& rect) const {
  untinted_.Restore(shown, rect);
}

void PictureCache::Replace(const std::vector<QRect>& rects, std::vector<ZonemapArea> areas) {
  if (!untinted_.reserved()) return;
  // The backup's own list of written pieces is not cleared here, so Restore still copies back
  // pieces from earlier passes.
  tinted_.clear();
  for (const QRect& rect : rects) Note(rect);
  Show(std::move(areas));
}

}  // namespace zonemap

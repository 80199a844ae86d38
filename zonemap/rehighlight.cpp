// A reset and a highlight pass in one step, touching only the areas that changed.
#include <algorithm>
#include <tuple>
#include <vector>

#include "gui/gui.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/internal/highlight.h"
#include "zonemap/internal/tint.h"

namespace zonemap {
namespace {

// Areas with the same key cover the same pixels.
auto Shape(const ZonemapArea& a) {
  return std::tie(a.type, a.x, a.y, a.width, a.height, a.radius);
}
bool ShapeBefore(const ZonemapArea& a, const ZonemapArea& b) {
  return Shape(a) < Shape(b);
}

// The areas found in only one of the two passes. A pixel outside all of them lies inside
// some area of both passes or of neither, so it looks the same after either.
std::vector<ZonemapArea> Changed(std::vector<ZonemapArea> before, std::vector<ZonemapArea> after) {
  std::sort(before.begin(), before.end(), ShapeBefore);
  std::sort(after.begin(), after.end(), ShapeBefore);
  std::vector<ZonemapArea> changed;
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                std::back_inserter(changed), ShapeBefore);
  return changed;
}

// Copies back the untinted pixels of `rect` where it meets a rectangle of `tinted`, or the
// whole of it where the overlaps would copy more than that.
void RestoreTinted(const PictureCache& cache, imaging::Picture& shown, const QRect& rect,
                   const std::vector<QRect>& tinted) {
  std::vector<QRect> overlaps;
  std::int64_t pixels = 0;
  for (const QRect& t : tinted) {
    if (const QRect overlap = rect & t; !overlap.isEmpty()) {
      overlaps.push_back(overlap);
      pixels += std::int64_t(overlap.width()) * overlap.height();
    }
  }
  if (pixels >= std::int64_t(rect.width()) * rect.height()) {
    cache.RestoreRect(shown, rect);
    return;
  }
  for (const QRect& overlap : overlaps) cache.RestoreRect(shown, overlap);
}

// Brings the shown picture, whose file was found unchanged, from the pass it shows to the
// pass over the gadget's areas of `id`; false, having changed nothing, when what it shows
// beyond the untinted picture is not known.
bool Update(ZonemapControl& record, std::int32_t id) {
  if (record.cache.shown() == ShownTint::kUnknown) return false;
  imaging::Picture* shown = imaging::GetPicture(record.image);
  // The control's tint never changes after creation, so both passes tint by the same amount.
  const std::vector<ZonemapArea>& before = record.cache.shownAreas();
  std::vector<ZonemapArea> after;
  for (const ZonemapArea* a : Region(record.gadget, id)) after.push_back(*a);

  std::vector<const ZonemapArea*> region;
  std::vector<QRect> rects;
  for (const ZonemapArea& a : after) {
    region.push_back(&a);
    rects.push_back(AreaRect(a, *shown));
  }
  // Every tinted pixel lies in one of these: the areas of the shown pass, then each
  // rectangle tinted again below. Only their overlap with a rectangle needs restoring.
  std::vector<QRect> tinted;
  for (const ZonemapArea& a : before) tinted.push_back(AreaRect(a, *shown));
  for (const ZonemapArea& a : Changed(before, after)) {
    const QRect rect = AreaRect(a, *shown);
    if (rect.isEmpty()) continue;
    RestoreTinted(record.cache, *shown, rect, tinted);
    record.cache.Tint(*shown, region, TintAmount(record.tint), rect);
    tinted.push_back(rect);
    gui::RepaintPicture(record.gadget, rect);
  }
  Describe(record, after.size());
  record.cache.Replace(rects, std::move(after));
  record.highlighted = 1;
  return true;
}

}  // namespace

void ResetAndHighlight(ZonemapControl& record, std::int32_t id) {
  const imaging::VersionMatch look = LookAtFile(record);
  if (!imaging::Unchanged(look) || !Update(record, id)) {
    ResetPicture(record, look);
    Highlight(record, id);
  }
}

}  // namespace zonemap

// The highlight pass.
#include <vector>

#include "gui/gui.h"
#include "imaging/picture_view.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/internal/highlight.h"
#include "zonemap/internal/tint.h"

namespace zonemap {

void Highlight(ZonemapControl& record, std::int32_t id) {
  // Set before the picture is checked, so a control without one counts as highlighted too.
  record.highlighted = 1;
  imaging::Picture* picture = imaging::GetPicture(record.image);
  if (!picture) {
    gui::SetPicture(record.gadget, QImage());
    return;
  }
  // These point into the shared list, so no area of the region may be deleted before the copies
  // below are made.
  const std::vector<const ZonemapArea*> region = Region(record.gadget, id);
  Describe(record, region.size());
  const std::vector<QRect> tinted = record.cache.Tint(*picture, region, TintAmount(record.tint));
  if (PictureReuse()) {
    // The control already shows these pixels: repaint only what changed.
    std::vector<ZonemapArea> areas;
    // Copies keep each area as it was at this pass; the list's own may be moved or deleted later.
    for (const ZonemapArea* a : region) areas.push_back(*a);
    record.cache.Tinted(tinted, std::move(areas));
    for (const QRect& rect : tinted) gui::RepaintPicture(record.gadget, rect);
  } else {
    gui::SetPicture(record.gadget, imaging::PictureView(picture));
  }
}

}  // namespace zonemap

// The highlight pass.
#include <vector>

#include "gui/gui.h"
#include "imaging/picture_view.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/internal/tint.h"

int ZonemapGadget_Highlight(int gadget, std::int32_t id) {
  ZonemapControl* record = zonemap::Record(gadget);
  if (!record) return 0;
  record->highlighted = 1;
  imaging::Picture* picture = imaging::GetPicture(record->image);
  if (!picture) {
    gui::SetPicture(gadget, QImage());
    return 1;
  }
  const std::vector<const ZonemapArea*> region = zonemap::Region(gadget, id);
  zonemap::Describe(*record, region.size());
  const std::vector<QRect> tinted =
      record->cache.Tint(*picture, region, zonemap::TintAmount(record->tint));
  if (zonemap::PictureReuse()) {
    // The control already shows these pixels: repaint only what changed.
    std::vector<ZonemapArea> areas;
    for (const ZonemapArea* a : region) areas.push_back(*a);
    record->cache.Tinted(tinted, std::move(areas));
    for (const QRect& rect : tinted) gui::RepaintPicture(gadget, rect);
  } else {
    gui::SetPicture(gadget, imaging::PictureView(picture));
  }
  return 1;
}

// The highlight pass and the hit test.
#include <vector>

#include "gui/gui.h"
#include "imaging/picture_view.h"
#include "zonemap/area_list.h"
#include "zonemap/control.h"
#include "zonemap/tint.h"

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
  const std::vector<QRect> tinted =
      record->cache.Tint(*picture, region, zonemap::TintAmount(record->tint));
  if (zonemap::PictureReuse()) {
    // The control already shows these pixels: repaint only what changed.
    zonemap::TintPass pass{{}, zonemap::TintAmount(record->tint)};
    for (const ZonemapArea* a : region) pass.areas.push_back(*a);
    record->cache.Tinted(tinted, std::move(pass));
    for (const QRect& rect : tinted) gui::RepaintPicture(gadget, rect);
  } else {
    gui::SetPicture(gadget, imaging::PictureView(picture));
  }
  return 1;
}

ZonemapHit ZonemapGadget_AreaAt(int gadget, std::int32_t /*id*/, std::int32_t x, std::int32_t y) {
  if (!zonemap::Record(gadget)) return {};
  std::int32_t index = 0;
  for (ZonemapArea& a : zonemap::Areas()) {
    if (zonemap::Contains(a, x, y)) return {&a, index};
    ++index;
  }
  return {};
}

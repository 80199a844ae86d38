// The hit test.
#include <algorithm>

#include "imaging/store.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"

ZonemapHit ZonemapGadget_AreaAt(int gadget, std::int32_t /*id*/, std::int32_t x, std::int32_t y) {
  if (!zonemap::Record(gadget)) return {};
  std::int32_t index = 0;
  for (ZonemapArea& a : zonemap::Areas()) {
    if (zonemap::Contains(a, x, y)) return {&a, index};
    ++index;
  }
  return {};
}

int ZonemapGadget_AreaCoversPicture(int gadget, const ZonemapArea& area) {
  const ZonemapControl* record = zonemap::Record(gadget);
  const imaging::Picture* picture = record ? imaging::GetPicture(record->image) : nullptr;
  if (!picture || picture->width <= 0 || picture->height <= 0) return 0;
  // The picture's pixel nearest to the area's first inside pixel (a box's corner pixel just
  // inside, a circle's centre) is inside the area exactly when any picture pixel is.
  const std::int64_t first = area.type == kZonemapBox ? 1 : 0;
  const std::int64_t px =
      std::clamp<std::int64_t>(std::int64_t(area.x) + first, 0, picture->width - 1);
  const std::int64_t py =
      std::clamp<std::int64_t>(std::int64_t(area.y) + first, 0, picture->height - 1);
  return zonemap::Contains(area, px, py) ? 1 : 0;
}

// The hit test.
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

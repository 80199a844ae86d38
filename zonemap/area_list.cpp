#include "zonemap/internal/area_list.h"

#include <cmath>

namespace zonemap {

AreaList& Areas() {
  static AreaList areas;
  return areas;
}

void ClearAreas() {
  Areas().clear();
}

void DeleteArea(const ZonemapArea* area) {
  Areas().remove_if([area](const ZonemapArea& a) { return &a == area; });
}

void DeleteAreasOf(std::int32_t gadget) {
  Areas().remove_if([gadget](const ZonemapArea& a) { return a.gadget == gadget; });
}

bool Contains(const ZonemapArea& a, std::int64_t px, std::int64_t py) {
  switch (a.type) {
    case 0:  // box: strict on all four sides; 64-bit so x + width cannot overflow
      return px > a.x && px < std::int64_t(a.x) + a.width && py > a.y &&
             py < std::int64_t(a.y) + a.height;
    case 1: {  // circle: distance in double precision, at most the radius
      const double dx = double(a.x) - double(px);
      const double dy = double(a.y) - double(py);
      return double(a.radius) >= std::sqrt(dx * dx + dy * dy);
    }
    default:
      return false;
  }
}

std::vector<const ZonemapArea*> Region(std::int32_t gadget, std::int32_t id) {
  std::vector<const ZonemapArea*> region;
  for (const ZonemapArea& a : Areas()) {
    if (a.gadget == gadget && a.id == id) region.push_back(&a);
  }
  return region;
}

}  // namespace zonemap

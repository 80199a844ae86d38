// The area list: reading, moving and deleting its areas, the containment test and the hit
// test.
#include "zonemap/internal/area_list.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zonemap {

AreaList& Areas() {
  static AreaList areas;
  return areas;
}

void DeleteAreasOf(std::int32_t gadget) {
  Areas().remove_if([gadget](const ZonemapArea& a) { return a.gadget == gadget; });
}

bool Contains(const ZonemapArea& a, std::int64_t px, std::int64_t py) {
  switch (a.type) {
    case kZonemapBox:  // strict on all four sides; 64-bit so x + width cannot overflow
      return px > a.x && px < std::int64_t(a.x) + a.width && py > a.y &&
             py < std::int64_t(a.y) + a.height;
    case kZonemapCircle: {  // distance in double precision, at most the radius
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

namespace {

// The list's own node of an area reference; end() when the reference is not in the list.
AreaList::iterator Find(const ZonemapArea* area) {
  AreaList& areas = Areas();
  return std::find_if(areas.begin(), areas.end(),
                      [area](const ZonemapArea& a) { return &a == area; });
}

}  // namespace

bool MoveArea(ZonemapArea* area, std::int32_t x, std::int32_t y) {
  const auto it = Find(area);
  if (it == Areas().end()) return false;
  it->x = x;
  it->y = y;
  return true;
}

bool DeleteArea(const ZonemapArea* area) {
  const auto it = Find(area);
  if (it == Areas().end()) return false;
  Areas().erase(it);
  return true;
}

const ZonemapArea* AreaByIndex(std::int32_t index) {
  const AreaList& areas = Areas();
  if (index < 0 || std::size_t(index) >= areas.size()) return nullptr;
  return &*std::next(areas.begin(), index);
}

ZonemapHit AreaAt(std::int32_t x, std::int32_t y) {
  std::int32_t index = 0;
  for (ZonemapArea& a : Areas()) {
    if (Contains(a, x, y)) return {&a, index};
    ++index;
  }
  return {};
}

bool CoversPicture(const ZonemapArea& area, const imaging::Picture* picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0) return false;
  // The picture's pixel nearest to the area's first inside pixel (a box's corner pixel just
  // inside, a circle's centre) is inside the area exactly when any picture pixel is.
  const std::int64_t first = area.type == kZonemapBox ? 1 : 0;
  const std::int64_t px =
      std::clamp<std::int64_t>(std::int64_t(area.x) + first, 0, picture->width - 1);
  const std::int64_t py =
      std::clamp<std::int64_t>(std::int64_t(area.y) + first, 0, picture->height - 1);
  return Contains(area, px, py);
}

}  // namespace zonemap

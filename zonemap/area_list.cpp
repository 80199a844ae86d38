// The area list and the calls that add, read, move, delete and clear areas.
#include "zonemap/internal/area_list.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "zonemap/internal/control.h"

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

}  // namespace zonemap

namespace {

// The list's own node of an area reference; end() when the reference is not in the list.
zonemap::AreaList::iterator Find(const ZonemapArea* area) {
  zonemap::AreaList& areas = zonemap::Areas();
  return std::find_if(areas.begin(), areas.end(),
                      [area](const ZonemapArea& a) { return &a == area; });
}

}  // namespace

int ZonemapGadget_AddArea(int gadget, std::int32_t id, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, std::int32_t type,
                          std::int32_t radius) {
  if (!zonemap::Record(gadget)) return 0;
  zonemap::Areas().push_back({.gadget = gadget,
                              .id = id,
                              .x = x,
                              .y = y,
                              .height = height,
                              .width = width,
                              .type = type,
                              .radius = radius});
  return 1;
}

int ZonemapGadget_MoveArea(ZonemapArea* area, std::int32_t x, std::int32_t y) {
  const auto it = Find(area);
  if (it == zonemap::Areas().end()) return 0;
  it->x = x;
  it->y = y;
  return 1;
}

int ZonemapGadget_DeleteArea(const ZonemapArea* area) {
  const auto it = Find(area);
  if (it == zonemap::Areas().end()) return 0;
  zonemap::Areas().erase(it);
  return 1;
}

const ZonemapArea* ZonemapGadget_AreaByIndex(std::int32_t index) {
  const zonemap::AreaList& areas = zonemap::Areas();
  if (index < 0 || std::size_t(index) >= areas.size()) return nullptr;
  return &*std::next(areas.begin(), index);
}

void ZonemapGadget_ClearAreas() {
  zonemap::Areas().clear();
}

#pragma once
// The one ordered list of areas, shared by every picture control and the editor; its public
// calls are in zonemap/zonemap.h.

#include "zonemap/internal/boundary.h"

#include <list>
#include <vector>

#include "zonemap/zonemap.h"

namespace zonemap {

// A list node never moves, so a reference to an area stays valid until that area is deleted.
using AreaList = std::list<ZonemapArea>;

AreaList& Areas();
// Deletes every area of a gadget; the others keep their order.
void DeleteAreasOf(std::int32_t gadget);
// The areas of a gadget with this id, in list order: the region a highlight pass tints.
std::vector<const ZonemapArea*> Region(std::int32_t gadget, std::int32_t id);

// The containment test shared by the highlight pass and the hit test.
bool Contains(const ZonemapArea& area, std::int64_t px, std::int64_t py);

}  // namespace zonemap

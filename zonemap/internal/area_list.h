#pragma once
// The one ordered list of areas, shared by every picture control and the editor; its public
// calls are in zonemap/zonemap.h.

#include "zonemap/internal/boundary.h"

#include <list>
#include <vector>

#include "imaging/picture.h"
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

// An area given by a reference into the list moved to (x, y), or deleted; false for a reference
// that is not in the list.
bool MoveArea(ZonemapArea* area, std::int32_t x, std::int32_t y);
bool DeleteArea(const ZonemapArea* area);
// The area at `index` of the list; nullptr where the list is shorter.
const ZonemapArea* AreaByIndex(std::int32_t index);
// The first area of the list that contains (x, y), and its index; none and -1.
ZonemapHit AreaAt(std::int32_t x, std::int32_t y);
// Whether the area contains at least one pixel of the picture; false without a picture.
bool CoversPicture(const ZonemapArea& area, const imaging::Picture* picture);

}  // namespace zonemap

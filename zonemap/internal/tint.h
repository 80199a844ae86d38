#pragma once
// Tinting the pixels of a picture that lie inside a region of areas.

#include "zonemap/internal/boundary.h"

#include <vector>

#include <QRect>

#include "imaging/picture.h"
#include "zonemap/zonemap.h"

namespace zonemap {

// The tint amount of a control's tint mode: -1 gives -40, 1 gives +40, anything else 0.
int TintAmount(std::int32_t tint);

// Adds `amount` to red, green and blue of every pixel that lies inside at least one of the
// areas, once, clamping each channel to 1..255. Only each area's bounding rectangle, clipped
// to the picture, is walked; no pixel outside an area is written. Returns rectangles that
// together hold every pixel written, one per area that wrote any.
std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount);
// The same, writing only pixels inside `clip`.
std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount,
                             const QRect& clip);

// The rectangle of the picture that holds every pixel of the area; empty when none does.
QRect AreaRect(const ZonemapArea& area, const imaging::Picture& picture);

}  // namespace zonemap

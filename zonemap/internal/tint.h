#pragma once
// Tinting the pixels of a picture that lie inside a region of areas.

#include "zonemap/internal/boundary.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QRect>

#include "imaging/picture.h"
#include "zonemap/zonemap.h"

namespace zonemap {

// How far a tint moves red, green and blue.
inline constexpr int kTintStep = 40;
// The tint amount of a control's tint mode: -1 darkens and 1 brightens by kTintStep, anything
// else gives 0.
int TintAmount(std::int32_t tint);

// Adds `amount` to red, green and blue of every pixel that lies inside at least one of the
// areas, once, clamping each channel to 1..255 (and alpha to kTintedAlpha at least). Only each
// area's bounding rectangle, clipped to the picture, is walked; no pixel outside an area is
// written. Returns rectangles that together hold every pixel written, one per area that wrote any.
std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount);
// The same, writing only pixels inside `clip`.
std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount,
                             const QRect& clip);
// Called with each run of pixels, row `y` from column `from` to `to`, just before the tint
// writes it.
using BeforeTint = std::function<void(int y, int from, int to)>;
std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount,
                             const QRect& clip, const BeforeTint& before);

// The least alpha a tinted pixel keeps, so that an area over transparent pixels shows.
inline constexpr std::uint32_t kTintedAlpha = 0x80;

// Tints `count` pixels in a row: red, green and blue move by `amount`, clamped to 1..255,
// alpha rises to kTintedAlpha where it is lower. TintRun takes the first of the vector paths this
// processor runs, or TintRunPortable, which gives the same pixels in plain C++, where there is
// none.
using TintRunFunction = void (*)(std::uint32_t* pixels, std::int64_t count, int amount);
void TintRun(std::uint32_t* pixels, std::int64_t count, int amount);
void TintRunPortable(std::uint32_t* pixels, std::int64_t count, int amount);
// The vector paths built in that this processor runs, best first, each with its name.
std::vector<std::pair<const char*, TintRunFunction>> VectorTintRuns();

// The rectangle of the picture that holds every pixel of the area; empty when none does.
QRect AreaRect(const ZonemapArea& area, const imaging::Picture& picture);

}  // namespace zonemap

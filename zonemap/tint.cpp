#include "zonemap/tint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "zonemap/area_list.h"

namespace zonemap {
namespace {

// A rectangle of picture pixels with inclusive bounds, in 64 bits so that no area's
// coordinates can overflow; empty when left > right or top > bottom.
struct Bounds {
  std::int64_t left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
  bool intersects(const Bounds& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

Bounds AreaBounds(const ZonemapArea& a) {
  if (a.type == 0) {
    return {std::int64_t(a.x) + 1, std::int64_t(a.y) + 1, std::int64_t(a.x) + a.width - 1,
            std::int64_t(a.y) + a.height - 1};
  }
  if (a.type == 1 && a.radius >= 0) {
    return {std::int64_t(a.x) - a.radius, std::int64_t(a.y) - a.radius,
            std::int64_t(a.x) + a.radius, std::int64_t(a.y) + a.radius};
  }
  return {0, 0, -1, -1};
}

Bounds Clip(const Bounds& b, const imaging::Picture& picture) {
  return {std::max<std::int64_t>(b.left, 0), std::max<std::int64_t>(b.top, 0),
          std::min<std::int64_t>(b.right, picture.width - 1),
          std::min<std::int64_t>(b.bottom, picture.height - 1)};
}

// The columns of row py that the area covers, inclusive; empty when left > right.
std::pair<std::int64_t, std::int64_t> RowSpan(const ZonemapArea& a, const Bounds& bounds,
                                              std::int64_t py) {
  if (a.type != 1) return {bounds.left, bounds.right};
  // Start from the square root and settle the last pixel with the exact containment test.
  const double dy = double(a.y) - double(py);
  const double rest = double(a.radius) * double(a.radius) - dy * dy;
  std::int64_t half = rest < 0 ? 0 : std::int64_t(std::sqrt(rest));
  while (Contains(a, std::int64_t(a.x) + half + 1, py)) ++half;
  while (half >= 0 && !Contains(a, std::int64_t(a.x) + half, py)) --half;
  if (half < 0) return {1, 0};
  return {std::max(bounds.left, std::int64_t(a.x) - half),
          std::min(bounds.right, std::int64_t(a.x) + half)};
}

}  // namespace

int TintAmount(std::int32_t tint) {
  return tint == -1 ? -40 : tint == 1 ? 40 : 0;
}

// Tints a run of pixels. Plain arithmetic rather than a table, so the compiler can
// vectorise it: a whole-picture area costs little more than copying the picture.
static void TintRun(std::uint32_t* pixels, std::int64_t count, int amount) {
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const int r = std::clamp(int((p >> 16) & 0xFF) + amount, 1, 255);
    const int g = std::clamp(int((p >> 8) & 0xFF) + amount, 1, 255);
    const int b = std::clamp(int(p & 0xFF) + amount, 1, 255);
    pixels[i] =
        (p & 0xFF000000u) | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
  }
}

std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount) {
  std::vector<QRect> written;
  if (!picture.pixels) return written;

  std::vector<Bounds> bounds;
  bounds.reserve(areas.size());
  for (const ZonemapArea* a : areas) bounds.push_back(Clip(AreaBounds(*a), picture));

  std::vector<std::size_t> earlier;  // earlier areas that may already have tinted a pixel
  for (std::size_t k = 0; k < areas.size(); ++k) {
    const ZonemapArea& area = *areas[k];
    const Bounds& b = bounds[k];
    if (b.empty()) continue;
    earlier.clear();
    for (std::size_t j = 0; j < k; ++j) {
      if (!bounds[j].empty() && bounds[j].intersects(b)) earlier.push_back(j);
    }
    Bounds touched{b.right + 1, b.bottom + 1, b.left - 1, b.top - 1};
    for (std::int64_t py = b.top; py <= b.bottom; ++py) {
      const auto [from, to] = RowSpan(area, b, py);
      if (from > to) continue;
      std::uint32_t* row = picture.row(int(py));
      if (earlier.empty()) {
        TintRun(row + from, to - from + 1, amount);
      } else {
        for (std::int64_t px = from; px <= to; ++px) {
          const bool done = std::any_of(earlier.begin(), earlier.end(),
                                        [&](std::size_t j) { return Contains(*areas[j], px, py); });
          if (!done) TintRun(row + px, 1, amount);
        }
      }
      touched = {std::min(touched.left, from), std::min(touched.top, py),
                 std::max(touched.right, to), std::max(touched.bottom, py)};
    }
    if (!touched.empty()) {
      written.push_back(QRect(QPoint(int(touched.left), int(touched.top)),
                              QPoint(int(touched.right), int(touched.bottom))));
    }
  }
  return written;
}

}  // namespace zonemap

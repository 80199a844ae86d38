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

QRect TintAreas(imaging::Picture& picture, const std::vector<const ZonemapArea*>& areas,
                int amount) {
  if (!picture.pixels) return {};
  std::array<std::uint32_t, 256> lut{};
  for (int c = 0; c < 256; ++c) lut[std::size_t(c)] = std::uint32_t(std::clamp(c + amount, 1, 255));
  const auto tint = [&lut](std::uint32_t p) {
    return (p & 0xFF000000u) | lut[(p >> 16) & 0xFF] << 16 | lut[(p >> 8) & 0xFF] << 8 |
           lut[p & 0xFF];
  };

  std::vector<Bounds> bounds;
  bounds.reserve(areas.size());
  for (const ZonemapArea* a : areas) bounds.push_back(Clip(AreaBounds(*a), picture));

  QRect written;
  std::vector<std::size_t> earlier;  // earlier areas that may already have tinted a pixel
  for (std::size_t k = 0; k < areas.size(); ++k) {
    const ZonemapArea& area = *areas[k];
    const Bounds& b = bounds[k];
    if (b.empty()) continue;
    earlier.clear();
    for (std::size_t j = 0; j < k; ++j) {
      if (!bounds[j].empty() && bounds[j].intersects(b)) earlier.push_back(j);
    }
    for (std::int64_t py = b.top; py <= b.bottom; ++py) {
      const auto [from, to] = RowSpan(area, b, py);
      if (from > to) continue;
      std::uint32_t* row = picture.row(int(py));
      if (earlier.empty()) {
        for (std::int64_t px = from; px <= to; ++px) row[px] = tint(row[px]);
      } else {
        for (std::int64_t px = from; px <= to; ++px) {
          const bool done = std::any_of(earlier.begin(), earlier.end(),
                                        [&](std::size_t j) { return Contains(*areas[j], px, py); });
          if (!done) row[px] = tint(row[px]);
        }
      }
      written |= QRect(int(from), int(py), int(to - from + 1), 1);
    }
  }
  return written;
}

}  // namespace zonemap

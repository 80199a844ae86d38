#include "zonemap/internal/tint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zonemap/internal/area_list.h"

namespace zonemap {
namespace {

// A rectangle of picture pixels with inclusive bounds, in 64 bits so that no area's
// coordinates can overflow; empty when left > right or top > bottom.
struct Bounds {
  std::int64_t left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
};

Bounds AreaBounds(const ZonemapArea& a) {
  if (a.type == kZonemapBox) {
    return {std::int64_t(a.x) + 1, std::int64_t(a.y) + 1, std::int64_t(a.x) + a.width - 1,
            std::int64_t(a.y) + a.height - 1};
  }
  if (a.type == kZonemapCircle && a.radius >= 0) {
    return {std::int64_t(a.x) - a.radius, std::int64_t(a.y) - a.radius,
            std::int64_t(a.x) + a.radius, std::int64_t(a.y) + a.radius};
  }
  return {0, 0, -1, -1};
}

Bounds Clip(const Bounds& b, const Bounds& clip) {
  return {std::max(b.left, clip.left), std::max(b.top, clip.top), std::min(b.right, clip.right),
          std::min(b.bottom, clip.bottom)};
}

Bounds Whole(const imaging::Picture& picture) {
  return {0, 0, picture.width - 1, picture.height - 1};
}

QRect ToRect(const Bounds& b) {
  if (b.empty()) return {};
  return QRect(QPoint(int(b.left), int(b.top)), QPoint(int(b.right), int(b.bottom)));
}

// The columns of row py that the area covers, inclusive; empty when left > right.
std::pair<std::int64_t, std::int64_t> RowSpan(const ZonemapArea& a, const Bounds& bounds,
                                              std::int64_t py) {
  if (a.type != kZonemapCircle) return {bounds.left, bounds.right};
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
  return tint == -1 ? -kTintStep : tint == 1 ? kTintStep : 0;
}

void TintRunPortable(std::uint32_t* pixels, std::int64_t count, int amount) {
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const int r = std::clamp(int((p >> 16) & 0xFF) + amount, 1, 255);
    const int g = std::clamp(int((p >> 8) & 0xFF) + amount, 1, 255);
    const int b = std::clamp(int(p & 0xFF) + amount, 1, 255);
    const std::uint32_t a = std::max(p >> 24, kTintedAlpha);
    pixels[i] = a << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
  }
}

#ifdef __SSE2__
namespace {

// Sixteen bytes at a time with saturating byte arithmetic, so that a whole-picture area
// costs about what reading and writing the picture once costs. Returns the pixels done, a
// multiple of four; the caller does the rest.
[[gnu::always_inline]] inline std::int64_t TintVectors(std::uint32_t* pixels, std::int64_t count,
                                                       int amount) {
  // Pixels are 0xAARRGGBB, so in memory B, G, R, A: the sums leave every fourth byte alone,
  // the floor lifts it to kTintedAlpha.
  const auto channels = [](int value) { return _mm_set1_epi32(value * 0x010101); };
  const __m128i add = channels(std::max(amount, 0));
  const __m128i subtract = channels(std::max(-amount, 0));
  const __m128i floor = _mm_set1_epi32(int(kTintedAlpha << 24 | 0x010101));
  std::int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(pixels + i);
    __m128i v = _mm_loadu_si128(at);
    v = _mm_subs_epu8(_mm_adds_epu8(v, add), subtract);
    _mm_storeu_si128(at, _mm_max_epu8(v, floor));
  }
  return i;
}

void TintRunSse2(std::uint32_t* pixels, std::int64_t count, int amount) {
  const std::int64_t done = TintVectors(pixels, count, amount);
  TintRunPortable(pixels + done, count - done, amount);
}

// The same instructions in their VEX form. Plain SSE instructions run several times slower
// while code before them (Qt's, for one) has left the upper halves of the AVX registers in
// use, until the processor happens to clear them; VEX ones do not mind.
[[gnu::target("avx")]] void TintRunAvx(std::uint32_t* pixels, std::int64_t count, int amount) {
  const std::int64_t done = TintVectors(pixels, count, amount);
  TintRunPortable(pixels + done, count - done, amount);
}

}  // namespace
#endif

std::vector<std::pair<const char*, TintRunFunction>> VectorTintRuns() {
  std::vector<std::pair<const char*, TintRunFunction>> runs;
#ifdef __SSE2__
  if (__builtin_cpu_supports("avx")) runs.emplace_back("AVX", TintRunAvx);
  runs.emplace_back("SSE2", TintRunSse2);
#endif
  return runs;
}

void TintRun(std::uint32_t* pixels, std::int64_t count, int amount) {
  static const TintRunFunction best = [] {
    const auto runs = VectorTintRuns();
    return runs.empty() ? TintRunPortable : runs.front().second;
  }();
  best(pixels, count, amount);
}

QRect AreaRect(const ZonemapArea& area, const imaging::Picture& picture) {
  return ToRect(Clip(AreaBounds(area), Whole(picture)));
}

std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount) {
  return TintAreas(picture, areas, amount, QRect(0, 0, picture.width, picture.height));
}

std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount,
                             const QRect& clip) {
  return TintAreas(picture, areas, amount, clip, {});
}

std::vector<QRect> TintAreas(imaging::Picture& picture,
                             const std::vector<const ZonemapArea*>& areas, int amount,
                             const QRect& clip, const BeforeTint& before) {
  std::vector<QRect> written;
  if (!picture.pixels || areas.empty() || clip.isEmpty()) return written;
  const Bounds limit = Clip({clip.left(), clip.top(), clip.right(), clip.bottom()}, Whole(picture));

  std::vector<Bounds> bounds;
  bounds.reserve(areas.size());
  Bounds rows{0, picture.height, 0, -1};  // only top and bottom are used
  for (const ZonemapArea* a : areas) {
    bounds.push_back(Clip(AreaBounds(*a), limit));
    if (!bounds.back().empty()) {
      rows.top = std::min(rows.top, bounds.back().top);
      rows.bottom = std::max(rows.bottom, bounds.back().bottom);
    }
  }

  // Row by row, the spans the areas cover are merged first, so that a pixel covered by
  // several areas is tinted once and the cost stays that of the pixels covered.
  struct Span {
    std::int64_t from, to;
  };
  std::vector<Span> spans;
  std::vector<Bounds> touched(areas.size(), Bounds{picture.width, picture.height, -1, -1});
  for (std::int64_t py = rows.top; py <= rows.bottom; ++py) {
    spans.clear();
    for (std::size_t k = 0; k < areas.size(); ++k) {
      const Bounds& b = bounds[k];
      if (b.empty() || py < b.top || py > b.bottom) continue;
      const auto [from, to] = RowSpan(*areas[k], b, py);
      if (from > to) continue;
      spans.push_back({from, to});
      Bounds& t = touched[k];
      t = {std::min(t.left, from), std::min(t.top, py), std::max(t.right, to),
           std::max(t.bottom, py)};
    }
    if (spans.empty()) continue;
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::uint32_t* row = picture.row(int(py));
    const auto tint = [&](const Span& run) {
      if (before) before(int(py), int(run.from), int(run.to));
      TintRun(row + run.from, run.to - run.from + 1, amount);
    };
    Span run = spans.front();
    for (const Span& span : spans) {
      if (span.from > run.to + 1) {
        tint(run);
        run = span;
      } else {
        run.to = std::max(run.to, span.to);
      }
    }
    tint(run);
  }

  for (const Bounds& t : touched) {
    if (!t.empty()) written.push_back(ToRect(t));
  }
  return written;
}

}  // namespace zonemap

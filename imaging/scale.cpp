#include "imaging/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace imaging {
namespace {

// How the source cells [0, from) map onto the target cells [0, to). Target cell t covers the
// source interval [t*from/to, (t+1)*from/to); measured in units of 1/to every source cell is
// `to` wide and every target cell `from` wide, so the coverage weights are whole numbers.
struct Coverage {
  std::unique_ptr<int[]> first;             // first source cell of each target cell
  std::unique_ptr<int[]> offset;            // where its weights start in `weights` (to + 1)
  std::unique_ptr<std::int64_t[]> weights;  // weights, summing to `from` per target cell
};

// Nothing when there is no memory for the tables. Each source cell is split at most once
// per target cell boundary, so there are fewer than from + to weights.
std::optional<Coverage> Cover(int from, int to) {
  Coverage c;
  c.first.reset(new (std::nothrow) int[std::size_t(to)]);
  c.offset.reset(new (std::nothrow) int[std::size_t(to) + 1]);
  c.weights.reset(new (std::nothrow) std::int64_t[std::size_t(from) + std::size_t(to)]);
  if (!c.first || !c.offset || !c.weights) return std::nullopt;
  int count = 0;
  for (int t = 0; t < to; ++t) {
    const std::int64_t begin = std::int64_t(t) * from;
    const std::int64_t end = begin + from;
    int s = int(begin / to);
    c.first[t] = s;
    c.offset[t] = count;
    for (; std::int64_t(s) * to < end; ++s) {
      const std::int64_t lo = std::max(begin, std::int64_t(s) * to);
      const std::int64_t hi = std::min(end, std::int64_t(s + 1) * to);
      c.weights[count++] = hi - lo;
    }
  }
  c.offset[to] = count;
  return c;
}

// Target columns summed at a time: the running sums of a strip stay small however wide the
// picture is.
constexpr int kStripColumns = 4096;

}  // namespace

std::optional<Picture> Scale(const Picture& source, int width, int height) {
  if (!source.pixels) return std::nullopt;
  std::optional<Picture> target = AllocatePicture(width, height, source.alpha);
  if (!target) return std::nullopt;

  const std::optional<Coverage> across = Cover(source.width, width);
  const std::optional<Coverage> down = Cover(source.height, height);
  std::unique_ptr<double[]> sums(new (std::nothrow) double[std::size_t(kStripColumns) * 4]);
  if (!across || !down || !sums) return std::nullopt;
  const double total = double(source.width) * double(source.height);

  for (int strip = 0; strip < width; strip += kStripColumns) {
    const int end = std::min(width, strip + kStripColumns);
    for (int ty = 0; ty < height; ++ty) {
      std::fill(sums.get(), sums.get() + std::size_t(end - strip) * 4, 0.0);
      for (int k = down->offset[ty]; k < down->offset[ty + 1]; ++k) {
        const int sy = down->first[ty] + (k - down->offset[ty]);
        const double wy = double(down->weights[k]);
        const std::uint32_t* row = source.row(sy);
        for (int tx = strip; tx < end; ++tx) {
          double a = 0, r = 0, g = 0, b = 0;
          const int base = across->offset[tx];
          for (int j = base; j < across->offset[tx + 1]; ++j) {
            const std::uint32_t p = row[across->first[tx] + (j - base)];
            const double w = double(across->weights[j]);
            a += w * double(p >> 24);
            r += w * double((p >> 16) & 0xFF);
            g += w * double((p >> 8) & 0xFF);
            b += w * double(p & 0xFF);
          }
          double* sum = &sums[std::size_t(tx - strip) * 4];
          sum[0] += wy * a;
          sum[1] += wy * r;
          sum[2] += wy * g;
          sum[3] += wy * b;
        }
      }
      std::uint32_t* out = target->row(ty);
      for (int tx = strip; tx < end; ++tx) {
        const double* sum = &sums[std::size_t(tx - strip) * 4];
        auto channel = [&](int i) { return std::uint32_t(std::lround(sum[i] / total)); };
        out[tx] = Argb(channel(0), channel(1), channel(2), channel(3));
      }
    }
  }
  return target;
}

}  // namespace imaging

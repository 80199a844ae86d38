#include "imaging/scale.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace imaging {
namespace {

// How the source cells [0, from) map onto the target cells [0, to). Target cell t covers the
// source interval [t*from/to, (t+1)*from/to); measured in units of 1/to every source cell is
// `to` wide and every target cell `from` wide, so the coverage weights are whole numbers.
struct Coverage {
  std::vector<int> first;            // first source cell of each target cell
  std::vector<int> offset;           // where its weights start in `weights` (size to + 1)
  std::vector<std::int64_t> weights;  // weights, summing to `from` per target cell
};

Coverage Cover(int from, int to) {
  Coverage c;
  c.first.resize(std::size_t(to));
  c.offset.resize(std::size_t(to) + 1);
  for (int t = 0; t < to; ++t) {
    const std::int64_t begin = std::int64_t(t) * from;
    const std::int64_t end = begin + from;
    int s = int(begin / to);
    c.first[std::size_t(t)] = s;
    c.offset[std::size_t(t)] = int(c.weights.size());
    for (; std::int64_t(s) * to < end; ++s) {
      const std::int64_t lo = std::max(begin, std::int64_t(s) * to);
      const std::int64_t hi = std::min(end, std::int64_t(s + 1) * to);
      c.weights.push_back(hi - lo);
    }
  }
  c.offset[std::size_t(to)] = int(c.weights.size());
  return c;
}

}  // namespace

std::optional<Picture> Scale(const Picture& source, int width, int height) {
  if (!source.pixels) return std::nullopt;
  std::optional<Picture> target = AllocatePicture(width, height, source.alpha);
  if (!target) return std::nullopt;

  const Coverage across = Cover(source.width, width);
  const Coverage down = Cover(source.height, height);
  const double total = double(source.width) * double(source.height);
  std::vector<double> sums(std::size_t(width) * 4);  // a, r, g, b per target column

  for (int ty = 0; ty < height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int k = down.offset[std::size_t(ty)]; k < down.offset[std::size_t(ty) + 1]; ++k) {
      const int sy = down.first[std::size_t(ty)] + (k - down.offset[std::size_t(ty)]);
      const double wy = double(down.weights[std::size_t(k)]);
      const std::uint32_t* row = source.row(sy);
      for (int tx = 0; tx < width; ++tx) {
        double a = 0, r = 0, g = 0, b = 0;
        const int base = across.offset[std::size_t(tx)];
        for (int j = base; j < across.offset[std::size_t(tx) + 1]; ++j) {
          const std::uint32_t p = row[across.first[std::size_t(tx)] + (j - base)];
          const double w = double(across.weights[std::size_t(j)]);
          a += w * double(p >> 24);
          r += w * double((p >> 16) & 0xFF);
          g += w * double((p >> 8) & 0xFF);
          b += w * double(p & 0xFF);
        }
        double* s = &sums[std::size_t(tx) * 4];
        s[0] += wy * a;
        s[1] += wy * r;
        s[2] += wy * g;
        s[3] += wy * b;
      }
    }
    std::uint32_t* out = target->row(ty);
    for (int tx = 0; tx < width; ++tx) {
      const double* s = &sums[std::size_t(tx) * 4];
      auto channel = [&](int i) { return std::uint32_t(std::lround(s[i] / total)); };
      out[tx] = Argb(channel(0), channel(1), channel(2), channel(3));
    }
  }
  return target;
}

}  // namespace imaging

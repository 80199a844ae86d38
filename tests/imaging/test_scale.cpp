// Smooth scaling: each new pixel averages the source pixels it covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/scale.h"

namespace {

imaging::Picture Make(int width, int height, std::initializer_list<std::uint32_t> pixels) {
  imaging::Picture picture = *imaging::AllocatePicture(width, height, false);
  std::copy(pixels.begin(), pixels.end(), picture.pixels.get());
  return picture;
}

TEST(Scale, HalvingAveragesEachBlock) {
  const imaging::Picture source =
      Make(4, 2,
           {imaging::Rgb(0, 0, 0), imaging::Rgb(100, 0, 0), imaging::Rgb(0, 200, 0),
            imaging::Rgb(0, 200, 0), imaging::Rgb(100, 0, 0), imaging::Rgb(0, 0, 0),
            imaging::Rgb(0, 0, 40), imaging::Rgb(0, 0, 40)});
  std::optional<imaging::Picture> half = imaging::Scale(source, 2, 1);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->row(0)[0], imaging::Rgb(50, 0, 0));
  EXPECT_EQ(half->row(0)[1], imaging::Rgb(0, 100, 20));
}

TEST(Scale, UnevenCoverageIsWeighted) {
  // Three source columns onto two: the middle column is split between both.
  const imaging::Picture source =
      Make(3, 1, {imaging::Rgb(90, 0, 0), imaging::Rgb(0, 0, 0), imaging::Rgb(0, 0, 30)});
  std::optional<imaging::Picture> two = imaging::Scale(source, 2, 1);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->row(0)[0], imaging::Rgb(60, 0, 0));  // (90*2 + 0*1) / 3
  EXPECT_EQ(two->row(0)[1], imaging::Rgb(0, 0, 20));  // (0*1 + 30*2) / 3
}

TEST(Scale, EnlargingRepeatsAndKeepsAlpha) {
  imaging::Picture source = Make(1, 1, {imaging::Argb(0x80, 1, 2, 3)});
  source.alpha = true;
  std::optional<imaging::Picture> big = imaging::Scale(source, 5, 7);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->alpha);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 5; ++x) ASSERT_EQ(big->row(y)[x], imaging::Argb(0x80, 1, 2, 3));
  }
}

// Every pixel, the last column and row and those on either side of a strip of 4096 columns
// included, is the average of what it covers, against a plain reckoning of the same: the
// overlap of each source pixel's span with the target pixel's, both sides scaled to a common
// unit.
TEST(Scale, EveryPixelAveragesWhatItCovers) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
  };
  for (const Case& c : {Case{7, 5, 3, 2}, Case{3, 2, 7, 5}, Case{5, 4, 5, 3},
                        Case{4100, 2, 4097, 1}, Case{3, 3, 4099, 2}}) {
    SCOPED_TRACE(std::to_string(c.fromWidth) + " x " + std::to_string(c.fromHeight) + " to " +
                 std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight));
    imaging::Picture source = *imaging::AllocatePicture(c.fromWidth, c.fromHeight, true);
    for (int y = 0; y < c.fromHeight; ++y) {
      for (int x = 0; x < c.fromWidth; ++x)
        source.row(y)[x] =
            imaging::Argb((x * 7 + y) % 256, (x * 13) % 256, (y * 29) % 256, (x + y * 3) % 256);
    }
    const std::optional<imaging::Picture> scaled = imaging::Scale(source, c.toWidth, c.toHeight);
    ASSERT_TRUE(scaled);
    // The overlap of source cell s with target cell t along one side, in units of 1 / (from * to).
    const auto overlap = [](int s, int t, int from, int to) {
      const std::int64_t lo = std::max(std::int64_t(s) * to, std::int64_t(t) * from);
      const std::int64_t hi = std::min(std::int64_t(s + 1) * to, std::int64_t(t + 1) * from);
      return std::max<std::int64_t>(0, hi - lo);
    };
    for (int ty = 0; ty < c.toHeight; ++ty) {
      for (int tx = 0; tx < c.toWidth; ++tx) {
        double sums[4] = {};
        for (int sy = 0; sy < c.fromHeight; ++sy) {
          const std::int64_t wy = overlap(sy, ty, c.fromHeight, c.toHeight);
          if (wy == 0) continue;
          const int first = int(std::int64_t(tx) * c.fromWidth / c.toWidth);
          for (int sx = first; sx < c.fromWidth; ++sx) {
            const std::int64_t wx = overlap(sx, tx, c.fromWidth, c.toWidth);
            if (wx == 0) break;
            const std::uint32_t p = source.row(sy)[sx];
            for (int i = 0; i < 4; ++i)
              sums[i] += double(wx * wy) * double((p >> (24 - 8 * i)) & 0xFF);
          }
        }
        const double total = double(c.fromWidth) * c.fromHeight;
        const std::uint32_t expected = imaging::Argb(std::uint32_t(std::lround(sums[0] / total)),
                                                     std::uint32_t(std::lround(sums[1] / total)),
                                                     std::uint32_t(std::lround(sums[2] / total)),
                                                     std::uint32_t(std::lround(sums[3] / total)));
        ASSERT_EQ(scaled->row(ty)[tx], expected) << tx << "," << ty;
      }
    }
  }
}

TEST(Scale, AspectRatioIsNotKept) {
  const imaging::Picture source = Make(2, 2, {1, 2, 3, 4});
  std::optional<imaging::Picture> wide = imaging::Scale(source, 200, 1);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 200);
  EXPECT_EQ(wide->height, 1);
  EXPECT_FALSE(imaging::Scale(source, 0, 1));
  EXPECT_FALSE(imaging::Scale(source, 1, -3));
}

}  // namespace

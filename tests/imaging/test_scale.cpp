// Smooth scaling: each new pixel averages the source pixels it covers.
#include <gtest/gtest.h>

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

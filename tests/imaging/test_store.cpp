// The picture store: numbers, pixels, release.
#include <gtest/gtest.h>

#include "imaging/decoders.h"
#include "imaging/store.h"
#include "imaging/store_for_tests.h"
#include "tests/imaging/fixtures.h"

namespace {

class Store : public ::testing::Test {
 protected:
  void SetUp() override { imaging::EnableAllDecoders(); }
  void TearDown() override { imaging::FreeAllPictures(); }
};

TEST_F(Store, NumbersStartAtOneAndAreReused) {
  const imaging::PictureId a = imaging::LoadPicture(fixtures::Path("bmp/rgb24.bmp"));
  const imaging::PictureId b = imaging::LoadPicture(fixtures::Path("bmp/rgb24.bmp"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  imaging::FreePicture(a);
  EXPECT_FALSE(imaging::IsPicture(a));
  EXPECT_EQ(imaging::LoadPicture(fixtures::Path("bmp/rgb24.bmp")), 1);
}

TEST_F(Store, NoPictureIsZeroAndMeasuresZero) {
  EXPECT_EQ(imaging::LoadPicture(fixtures::Path("missing.bmp")), 0);
  EXPECT_EQ(imaging::LoadPicture(fixtures::Path("bmp/bm_garbage.bmp")), 0);
  imaging::FreePicture(0);  // does nothing
  EXPECT_EQ(imaging::PictureWidth(0), 0);
  EXPECT_EQ(imaging::PictureHeight(0), 0);
  EXPECT_EQ(imaging::GetPicture(0), nullptr);
  EXPECT_EQ(imaging::ReadPixelForTesting(0, 0, 0), 0u);
  imaging::WritePixelForTesting(0, 0, 0, 0x123456);  // nothing to write to
}

TEST_F(Store, PixelsReadAndWriteAsRgb) {
  const imaging::PictureId id = imaging::LoadPicture(fixtures::Path("bmp/rgba32.bmp"));
  ASSERT_NE(id, 0);
  EXPECT_EQ(imaging::PictureWidth(id), 7);
  EXPECT_EQ(imaging::PictureHeight(id), 5);
  EXPECT_EQ(imaging::ReadPixelForTesting(id, 3, 2), fixtures::PatternRgb(3, 2));

  // Writing back what was read changes nothing; a write keeps the pixel's alpha.
  const std::uint32_t before = imaging::GetPicture(id)->row(2)[3];
  imaging::WritePixelForTesting(id, 3, 2, imaging::ReadPixelForTesting(id, 3, 2));
  EXPECT_EQ(imaging::GetPicture(id)->row(2)[3], before);
  imaging::WritePixelForTesting(id, 3, 2, 0xA1B2C3);
  EXPECT_EQ(imaging::ReadPixelForTesting(id, 3, 2), 0xA1B2C3u);
  EXPECT_EQ(imaging::GetPicture(id)->row(2)[3] >> 24, fixtures::PatternAlpha(3, 2));

  // Outside the picture nothing is read or written: a write past a row's end must not land
  // on the next row, nor one before the first row on memory before the picture.
  const imaging::Picture& picture = *imaging::GetPicture(id);
  const std::uint32_t* begin = picture.pixels.get();
  const std::uint32_t* end = begin + std::size_t{7} * 5;
  const std::vector<std::uint32_t> whole(begin, end);
  for (auto [x, y] :
       {std::pair{-1, 0}, {0, -1}, {7, 0}, {0, 5}, {-1, 1}, {7, 3}, {8, 0}, {-8, 4}, {2, 5}}) {
    imaging::WritePixelForTesting(id, x, y, 0xFFFFFF);
    EXPECT_EQ(imaging::ReadPixelForTesting(id, x, y), 0u);
  }
  EXPECT_EQ(std::vector<std::uint32_t>(begin, end), whole);
}

TEST_F(Store, ScalingChangesTheSizeExactly) {
  const imaging::PictureId id = imaging::LoadPicture(fixtures::Path("bmp/rgb24.bmp"));
  ASSERT_TRUE(imaging::ScalePicture(id, 20, 3));
  EXPECT_EQ(imaging::PictureWidth(id), 20);
  EXPECT_EQ(imaging::PictureHeight(id), 3);
  EXPECT_FALSE(imaging::ScalePicture(id, 0, 3));
  EXPECT_FALSE(imaging::ScalePicture(0, 5, 5));
  EXPECT_EQ(imaging::PictureWidth(id), 20);
}

TEST(AllocatePicture, RefusesSizesOutOfRange) {
  EXPECT_FALSE(imaging::AllocatePicture(0, 10, false));
  EXPECT_FALSE(imaging::AllocatePicture(10, -1, false));
  EXPECT_FALSE(imaging::AllocatePicture(std::int64_t{1} << 15, (std::int64_t{1} << 13) + 1, false));
  EXPECT_FALSE(imaging::AllocatePicture(std::int64_t{1} << 40, 1, false));
  EXPECT_TRUE(imaging::AllocatePicture(3, 2, true));
}

// Every size a file declares is checked here before anything is allocated: up to 2^28 pixels
// exactly, whatever the sides, and without overflow for sides a 32-bit field can hold or more.
TEST(CheckedSize, TakesUpTo2To28PixelsAndRefusesTheRestForItsReason) {
  using imaging::Refusal;
  struct Case {
    std::int64_t width, height;
    std::uint64_t pixels;  // 0 for none
    Refusal refusal;
  };
  const std::int64_t k2To14 = 1 << 14, k2To28 = 1 << 28, k2To32 = std::int64_t{1} << 32;
  for (const Case& c : {
           Case{3, 2, 6, Refusal::kNone},
           Case{k2To14, k2To14, std::uint64_t{1} << 28, Refusal::kNone},
           Case{k2To28, 1, std::uint64_t{1} << 28, Refusal::kNone},
           Case{1, k2To28, std::uint64_t{1} << 28, Refusal::kNone},
           Case{k2To14 + 1, k2To14, 0, Refusal::kOverLimit},
           Case{k2To28 + 1, 1, 0, Refusal::kOverLimit},
           Case{k2To32, k2To32, 0, Refusal::kOverLimit},  // 2^64: wraps to 0 unchecked
           Case{k2To32 - 1, k2To32 - 1, 0, Refusal::kOverLimit},
           Case{0, 5, 0, Refusal::kDamaged},
           Case{5, -1, 0, Refusal::kDamaged},
       }) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::optional<imaging::PictureSize> size = imaging::CheckedSize(c.width, c.height);
    EXPECT_EQ(size ? size->pixels : 0, c.pixels);
    if (size) {
      EXPECT_EQ(size->bytes, c.pixels * 4);
    }
    EXPECT_EQ(imaging::SizeRefusal(c.width, c.height), c.refusal);
  }
}

}  // namespace

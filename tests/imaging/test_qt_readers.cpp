// BMP and icon files, read through Qt's readers.
#include <gtest/gtest.h>

#include "imaging/decoders.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"

namespace {

struct PatternCase {
  const char* file;
  int width, height;
  bool alpha;
};

class PatternFiles : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFiles, GiveThePatternExactly) {
  const PatternCase& c = GetParam();
  std::optional<imaging::Picture> picture = fixtures::Load(c.file).picture;
  ASSERT_TRUE(picture) << c.file;
  ASSERT_EQ(picture->width, c.width);
  ASSERT_EQ(picture->height, c.height);
  EXPECT_EQ(picture->alpha, c.alpha);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t pixel = picture->row(y)[x];
      ASSERT_EQ(pixel & 0xFFFFFF, fixtures::PatternRgb(x, y)) << c.file << " at " << x << "," << y;
      ASSERT_EQ(pixel >> 24, c.alpha ? fixtures::PatternAlpha(x, y) : 0xFF);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bmp, PatternFiles,
                         ::testing::Values(PatternCase{"bmp/rgb24.bmp", 7, 5, false},
                                           PatternCase{"bmp/rgba32.bmp", 7, 5, true}));

TEST(Bmp, PaletteAndRunLengthFilesGiveTheSamePixels) {
  std::optional<imaging::Picture> plain = fixtures::Load("bmp/palette8.bmp").picture;
  std::optional<imaging::Picture> rle = fixtures::Load("bmp/rle8.bmp").picture;
  ASSERT_TRUE(plain && rle);
  ASSERT_EQ(plain->width, 9);
  ASSERT_EQ(plain->height, 6);
  EXPECT_EQ(plain->row(0)[0] & 0xFFFFFF, 0x00FF00u);  // the lime point
  EXPECT_EQ(plain->row(2)[3] & 0xFFFFFF, 0x0000FFu);  // inside the blue rectangle
  EXPECT_EQ(plain->row(5)[8] & 0xFFFFFF, 0xFFFFFFu);  // the white point
  EXPECT_EQ(plain->row(5)[0] & 0xFFFFFF, 0xFF0000u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(plain->row(y)[x], rle->row(y)[x]);
  }
}

TEST(Bmp, MonochromeIsBlackAndWhite) {
  std::optional<imaging::Picture> picture = fixtures::Load("bmp/mono1.bmp").picture;
  ASSERT_TRUE(picture);
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const std::uint32_t rgb = picture->row(y)[x] & 0xFFFFFF;
      ASSERT_TRUE(rgb == 0 || rgb == 0xFFFFFF);
    }
  }
}

// A file that begins with "BM" is a BMP or nothing: bm_garbage.bmp has byte 2 = 2, which the
// TGA decoder would claim if it were asked.
TEST(Bmp, BrokenFilesGiveNoPictureOrZeroFilledRows) {
  using imaging::Refusal;
  EXPECT_EQ(fixtures::Load("bmp/bm_garbage.bmp").refusal, Refusal::kDamaged);
  // A short file keeps its sound header; the rows the file does not reach are 0, not
  // whatever the memory held before.
  std::optional<imaging::Picture> truncated = fixtures::Load("bmp/truncated.bmp").picture;
  ASSERT_TRUE(truncated);
  EXPECT_EQ(truncated->row(0)[0] & 0xFFFFFF, 0u);  // bottom-up: row 0 is last in the file
  // But 16000 x 16000 from about a hundred bytes is no short file: refused before Qt
  // allocates and clears a gigabyte for it.
  EXPECT_EQ(fixtures::Load("bmp/huge_tiny.bmp").refusal, Refusal::kOverLimit);
  EXPECT_EQ(fixtures::Load("bmp/huge_tiny_rle.bmp").refusal, Refusal::kOverLimit);
}

TEST(Icon, TheLargestImageIsThePicture) {
  std::optional<imaging::Picture> picture = fixtures::Load("ico/sizes.ico").picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->height, 32);
  // Qt reads icons premultiplied, which would round colours under low alpha: the fixture is
  // opaque so that the pixels compare exactly.
  EXPECT_EQ(picture->row(3)[5], 0xFF000000 | fixtures::PatternRgb(5, 3));
  EXPECT_EQ(picture->row(31)[30], 0xFF000000 | fixtures::PatternRgb(30, 31));
}

TEST(Icon, PngImagesInsideAreRead) {
  std::optional<imaging::Picture> picture = fixtures::Load("ico/png_inside.ico").picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 256);
  EXPECT_EQ(picture->height, 256);
  EXPECT_EQ(picture->row(0)[0] & 0xFFFFFF, 0xFF0000u);    // gradient from red at the top
  EXPECT_EQ(picture->row(255)[0] & 0xFFFFFF, 0x0000FFu);  // to blue at the bottom
}

// A cursor file's byte 2 is 2, as in an uncompressed TGA file: the icon reader comes first.
TEST(Icon, CursorFilesAreIconsNotTga) {
  std::optional<imaging::Picture> picture = fixtures::Load("ico/cursor.cur").picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->row(9)[4] & 0xFFFFFF, fixtures::PatternRgb(4, 9));
}

// Icons whose 256 x 256 PNG image fuzzing damaged (a chunk's CRC, a row filter): Qt's own
// PNG reader would print libpng's error. The image is skipped without a word and the other
// one, 16 x 16, is the picture.
TEST(Icon, DamagedPngImagesInsideAreSkippedSilently) {
  for (const char* file :
       {"fuzz-regressions/ico_png_chunk_crc.ico", "fuzz-regressions/ico_png_bad_filter.ico"}) {
    SCOPED_TRACE(file);
    const imaging::DecodeResult result = fixtures::DecodeFixture(imaging::DecodeIcon, file);
    ASSERT_TRUE(result.picture);
    EXPECT_EQ(result.picture->width, 16);
    EXPECT_EQ(result.picture->height, 16);
  }
}

TEST(Icon, TruncatedIconsAreNotRecognised) {
  std::vector<std::uint8_t> bytes = fixtures::Bytes("ico/sizes.ico");
  bytes.resize(1000);
  EXPECT_EQ(imaging::DecodeIcon(imaging::Input(bytes)).refusal, imaging::Refusal::kNotRecognised);
}

}  // namespace

// The JPEG decoder: colour models and codings against reference pixels, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/decoders.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"

namespace {

using fixtures::DamagedCopies;
using imaging::DecodeJpeg;
using imaging::DecodeResult;
using imaging::Picture;
using imaging::Refusal;

bool AllOpaque(const Picture& picture) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.row(y)[x] >> 24 != 0xFF) return false;
    }
  }
  return true;
}

struct GoodCase : fixtures::FileCase {
  const char* reference;  // ImageMagick's decoding, 8-bit R,G,B
  int width;
  int height;
};

const GoodCase kGood[] = {
    {"baseline_420.jpg", "baseline_420.rgb", 61, 47},
    {"baseline_422.jpg", "baseline_422.rgb", 61, 47},
    {"baseline_444.jpg", "baseline_444.rgb", 61, 47},
    {"progressive.jpg", "baseline_420.rgb", 61, 47},
    {"restart.jpg", "baseline_420.rgb", 61, 47},
    {"arithmetic.jpg", "baseline_420.rgb", 61, 47},
    {"grey.jpg", "grey.rgb", 61, 47},
    {"grey_progressive.jpg", "grey.rgb", 61, 47},
    {"rgb.jpg", "rgb.rgb", 61, 47},
    {"cmyk_ycck.jpg", "cmyk_ycck.rgb", 61, 47},
    {"cmyk_adobe.jpg", "cmyk_adobe.rgb", 61, 47},
    {"cmyk_plain.jpg", "cmyk_adobe.rgb", 61, 47},
    {"one_pixel.jpg", "one_pixel.rgb", 1, 1},
    // 100 scans are allowed; the file is legal, if wasteful.
    {"scans_100.jpg", "scans_100.rgb", 8, 8},
};

using JpegGood = testing::TestWithParam<GoodCase>;

TEST_P(JpegGood, MatchesReferencePixels) {
  const GoodCase& c = GetParam();
  const DecodeResult result = fixtures::DecodeFixture(DecodeJpeg, std::string("jpeg/") + c.file);
  ASSERT_EQ(result.refusal, Refusal::kNone);
  ASSERT_TRUE(result.picture);
  const Picture& picture = *result.picture;
  ASSERT_EQ(picture.width, c.width);
  ASSERT_EQ(picture.height, c.height);
  EXPECT_FALSE(picture.alpha);
  EXPECT_TRUE(AllOpaque(picture));
  const std::vector<std::uint8_t> rgb = fixtures::Bytes(std::string("jpeg/") + c.reference);
  ASSERT_EQ(rgb.size(), std::size_t(c.width) * std::size_t(c.height) * 3);
  EXPECT_LE(fixtures::MaxDifference(picture, rgb, 3), 2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegGood, testing::ValuesIn(kGood));

// The picture store reaches the JPEG decoder with every decoder enabled.
TEST(Jpeg, LoadsThroughTheStore) {
  const std::optional<Picture> picture = fixtures::Load("jpeg/progressive.jpg").picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 61);
  EXPECT_EQ(fixtures::MaxDifference(*picture, fixtures::Bytes("jpeg/baseline_420.rgb"), 3), 0);
}

// Why each file gives no picture, or kNone where it gives one: a header that libjpeg cannot
// read is no JPEG header.
struct BadCase : fixtures::FileCase {
  Refusal refusal;
  int width = 61;  // of the picture, when there is one
  int height = 47;
};

const BadCase kBad[] = {
    // The data runs out: no picture, however much of it was decoded.
    {"truncated.jpg", Refusal::kDamaged},
    {"truncated_progressive.jpg", Refusal::kDamaged},
    {"truncated_header.jpg", Refusal::kNotRecognised},
    // Damage that libjpeg reads past with a warning keeps the picture.
    {"bitflip_data.jpg", Refusal::kNone},
    {"bad_huffman_code.jpg", Refusal::kNone},
    {"extraneous_bytes.jpg", Refusal::kNone},
    {"wrong_restart.jpg", Refusal::kNone},
    {"bitflip_tables.jpg", Refusal::kDamaged},
    {"zero_width.jpg", Refusal::kNotRecognised},
    // 65500 x 65500 is over the pixel limit and refused before anything is allocated.
    {"giant.jpg", Refusal::kOverLimit},
    // 16000 x 16000 declared by files of about a kilobyte: the data ends early and the
    // picture is dropped instead of being filled with grey.
    {"huge_tiny.jpg", Refusal::kOverLimit},
    {"huge_tiny_eoi.jpg", Refusal::kOverLimit},
    {"huge_tiny_progressive.jpg", Refusal::kOverLimit},
    // An AC scan before any DC scan, whose end-of-band runs cover the picture: libjpeg
    // warns and decodes flat grey. Kept at 64 x 64; at 8192 x 8192 from 209 bytes it is
    // refused before anything is allocated.
    {"eobrun_64.jpg", Refusal::kNone, 64, 64},
    {"eobrun_8192.jpg", Refusal::kOverLimit},
    {"garbage.jpg", Refusal::kNotRecognised},
    // 600 scans: refused by the scan limit, although libjpeg could decode it.
    {"scans_600.jpg", Refusal::kOverLimit},
};

using JpegBad = testing::TestWithParam<BadCase>;

TEST_P(JpegBad, GivesTheExpectedOutcomeSilently) {
  const BadCase& c = GetParam();
  const DecodeResult result = fixtures::DecodeFixture(DecodeJpeg, std::string("jpeg/") + c.file);
  EXPECT_EQ(result.refusal, c.refusal);
  EXPECT_EQ(bool(result.picture), c.refusal == Refusal::kNone);
  if (result.picture) {
    EXPECT_EQ(result.picture->width, c.width);
    EXPECT_EQ(result.picture->height, c.height);
    EXPECT_TRUE(AllOpaque(*result.picture));
  }
  const DecodeResult loaded = fixtures::LoadSilently(std::string("jpeg/") + c.file);
  EXPECT_EQ(loaded.refusal, c.refusal);
  EXPECT_EQ(bool(loaded.picture), c.refusal == Refusal::kNone);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegBad, testing::ValuesIn(kBad));

TEST(Jpeg, ShortFilesAreNotRecognised) {
  const std::vector<std::vector<std::uint8_t>> files = {
      {}, {0xFF}, {0xFF, 0xD8}, {0xFF, 0xD8, 0xFF}, {0xFF, 0xD8, 0xFF, 0xD9}, {0xD8, 0xFF, 0xE0}};
  for (const auto& file : files) {
    const DecodeResult result = fixtures::DecodeSilently(DecodeJpeg, file);
    EXPECT_EQ(result.refusal, Refusal::kNotRecognised) << file.size() << " bytes";
    EXPECT_FALSE(result.picture);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, DamagedCopies,
    testing::Values(
        // Every prefix of good files, the empty one included: no picture, since data that
        // ends early is damage (even when only the end-of-image marker is missing).
        fixtures::Damage{.name = "every_prefix",
                         .kind = fixtures::Damage::kEveryPrefix,
                         .decode = DecodeJpeg,
                         .files = {"jpeg/progressive.jpg", "jpeg/restart.jpg"},
                         .check = fixtures::NoPictureExpected},
        // Any single damaged byte past the start-of-image marker, headers included.
        fixtures::Damage{.name = "every_byte",
                         .kind = fixtures::Damage::kEveryByte,
                         .decode = DecodeJpeg,
                         .files = {"jpeg/baseline_420.jpg", "jpeg/progressive.jpg"},
                         .keep = 2,
                         .check = [](const Picture& picture) { EXPECT_TRUE(AllOpaque(picture)); }}),
    fixtures::RowName());

}  // namespace

// The JPEG 2000 decoder: component layouts and precisions against the coded pattern, and
// damaged or hostile code streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/decoders.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"

namespace {

using fixtures::DamagedCopies;
using imaging::DecodeJpeg2000;
using imaging::DecodeResult;
using imaging::Picture;
using imaging::Refusal;

struct GoodCase : fixtures::FileCase {
  const char* reference;  // 8-bit R,G,B,A
  int width;
  int height;
  bool alpha;
  int tolerance;
};

// Lossless files are compared exactly with the pattern they code; the lossy one with
// ImageMagick's reading of it.
const GoodCase kGood[] = {
    {"grey.j2k", "grey.rgba", 37, 29, false, 0},
    {"grey_alpha.j2k", "grey_alpha.rgba", 37, 29, true, 0},
    {"rgb.j2k", "rgb.rgba", 37, 29, false, 0},
    {"rgba.j2k", "rgba.rgba", 37, 29, true, 0},
    {"tiled.j2k", "rgb.rgba", 37, 29, false, 0},
    // Chroma planes of half width and height, each sample repeated.
    {"subsampled.j2k", "subsampled.rgba", 38, 30, false, 0},
    // Four planes of four different sizes.
    {"subsampled_rgba.j2k", "subsampled_rgba.rgba", 36, 30, true, 0},
    // Image origin (5, 3) on the reference grid, planes subsampled by 2.
    {"offset.j2k", "offset.rgba", 38, 30, false, 0},
    {"grey12.j2k", "grey12.rgba", 37, 29, false, 0},
    {"rgb16_signed.j2k", "rgb16_signed.rgba", 37, 29, false, 0},
    {"lossy.j2k", "lossy.rgba", 37, 29, false, 2},
};

using Jpeg2000Good = testing::TestWithParam<GoodCase>;

TEST_P(Jpeg2000Good, MatchesReferencePixels) {
  const GoodCase& c = GetParam();
  const DecodeResult result =
      fixtures::DecodeFixture(DecodeJpeg2000, std::string("jpeg2000/") + c.file);
  ASSERT_EQ(result.refusal, Refusal::kNone);
  ASSERT_TRUE(result.picture);
  const Picture& picture = *result.picture;
  ASSERT_EQ(picture.width, c.width);
  ASSERT_EQ(picture.height, c.height);
  EXPECT_EQ(picture.alpha, c.alpha);
  const std::vector<std::uint8_t> rgba = fixtures::Bytes(std::string("jpeg2000/") + c.reference);
  ASSERT_EQ(rgba.size(), std::size_t(c.width) * std::size_t(c.height) * 4);
  EXPECT_LE(fixtures::MaxDifference(picture, rgba, 4), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Jpeg2000Good, testing::ValuesIn(kGood));

TEST(Jpeg2000, LoadsThroughTheStore) {
  const std::optional<Picture> picture = fixtures::Load("jpeg2000/rgba.j2k").picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(fixtures::MaxDifference(*picture, fixtures::Bytes("jpeg2000/rgba.rgba"), 4), 0);
}

// The same code stream in a JP2 box container is no raw code stream, and no other decoder
// takes it either.
TEST(Jpeg2000, Jp2ContainerGivesNoPicture) {
  EXPECT_EQ(fixtures::DecodeFixture(DecodeJpeg2000, "jpeg2000/container.jp2").refusal,
            Refusal::kNotRecognised);
  EXPECT_EQ(fixtures::LoadSilently("jpeg2000/container.jp2").refusal, Refusal::kNotRecognised);
}

TEST(Jpeg2000, OnlyTheCodeStreamSignatureIsRecognised) {
  const std::vector<std::vector<std::uint8_t>> files = {
      {}, {0xFF, 0x4F, 0xFF}, {0xFF, 0x4F, 0xFF, 0x52}, {0xFF, 0xD8, 0xFF, 0xE0}};
  for (const auto& file : files) {
    EXPECT_EQ(fixtures::DecodeSilently(DecodeJpeg2000, file).refusal, Refusal::kNotRecognised)
        << file.size();
  }
  // The signature alone, without its image size segment.
  EXPECT_EQ(fixtures::DecodeSilently(DecodeJpeg2000, {0xFF, 0x4F, 0xFF, 0x51}).refusal,
            Refusal::kDamaged);
}

// Marker segments after the image size segment, as the checks before decoding walk them: an
// empty one (a comment of no text, which OpenJPEG takes) leaves the picture as it is; one that
// claims less than its own length field or more than the file holds is damage.
TEST(Jpeg2000, MarkerSegmentsAreWalkedToTheirExactEnds) {
  const std::vector<std::uint8_t> grey = fixtures::Bytes("jpeg2000/grey.j2k");
  const std::optional<Picture> plain = DecodeJpeg2000(imaging::Input(grey)).picture;
  ASSERT_TRUE(plain);
  const std::size_t siz = 2;  // the SIZ segment follows the start of the code stream
  ASSERT_EQ(grey[siz + 1], 0x51);
  const std::size_t after = siz + 2 + ((grey[siz + 2] << 8) | grey[siz + 3]);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> segment;
    Refusal refusal;
  };
  for (const Case& c :
       {Case{"empty comment", {0xFF, 0x64, 0x00, 0x02}, Refusal::kNone},
        Case{"comment of two bytes", {0xFF, 0x64, 0x00, 0x04, 0, 1}, Refusal::kNone},
        Case{"shorter than its length field", {0xFF, 0x64, 0x00, 0x01}, Refusal::kDamaged},
        Case{"longer than the file", {0xFF, 0x64, 0xFF, 0xF0}, Refusal::kDamaged}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file(grey.begin(), grey.begin() + std::ptrdiff_t(after));
    file.insert(file.end(), c.segment.begin(), c.segment.end());
    file.insert(file.end(), grey.begin() + std::ptrdiff_t(after), grey.end());
    const DecodeResult result = fixtures::DecodeSilently(DecodeJpeg2000, file);
    EXPECT_EQ(result.refusal, c.refusal);
    if (result.picture) {
      EXPECT_TRUE(fixtures::SamePixels(*result.picture, *plain));
    }
  }
}

// Why each code stream gives no picture, or kNone where it gives one.
struct BadCase : fixtures::FileCase {
  Refusal refusal;
};

const BadCase kBad[] = {
    // A code stream that ends early is damage, even where OpenJPEG could show a part.
    {"truncated.j2k", Refusal::kDamaged},
    {"truncated_lossy.j2k", Refusal::kDamaged},
    {"truncated_header.j2k", Refusal::kDamaged},
    // Flipped bits in the packet data decode to a (wrong) picture.
    {"bitflip.j2k", Refusal::kNone},
    {"zero_width.j2k", Refusal::kDamaged},
    // 100000 x 100000: over the pixel limit.
    {"giant.j2k", Refusal::kOverLimit},
    // 16000 x 16000 and a legal flat 8192 x 8192 picture in files of 150 bytes: more
    // samples than such a file can describe.
    {"huge_tiny.j2k", Refusal::kOverLimit},
    {"flat_8192.j2k", Refusal::kOverLimit},
    // 256 million one-pixel tiles.
    {"tiny_tiles.j2k", Refusal::kDamaged},
    // One-sample code-blocks: OpenJPEG decodes these in 670 MB; refused beforehand,
    // whether the main header or a tile-part header asks for them.
    {"small_blocks.j2k", Refusal::kOverLimit},
    {"small_blocks_tile.j2k", Refusal::kOverLimit},
    // 65535 layers over nine tiles: half a million packets a tile to visit, from a file
    // that codes one layer.
    {"layers_65535.j2k", Refusal::kOverLimit},
    {"five.j2k", Refusal::kOverLimit},
    {"precision24.j2k", Refusal::kOverLimit},
    {"garbage.j2k", Refusal::kDamaged},
};

using Jpeg2000Bad = testing::TestWithParam<BadCase>;

TEST_P(Jpeg2000Bad, GivesTheExpectedOutcomeSilently) {
  const BadCase& c = GetParam();
  const DecodeResult result =
      fixtures::DecodeFixture(DecodeJpeg2000, std::string("jpeg2000/") + c.file);
  EXPECT_EQ(result.refusal, c.refusal);
  EXPECT_EQ(bool(result.picture), c.refusal == Refusal::kNone);
  const DecodeResult loaded = fixtures::LoadSilently(std::string("jpeg2000/") + c.file);
  EXPECT_EQ(loaded.refusal, c.refusal);
  EXPECT_EQ(bool(loaded.picture), c.refusal == Refusal::kNone);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Jpeg2000Bad, testing::ValuesIn(kBad));

INSTANTIATE_TEST_SUITE_P(
    Jpeg2000, DamagedCopies,
    testing::Values(
        // Every prefix of good code streams: no picture short of the whole stream.
        fixtures::Damage{.name = "every_prefix",
                         .kind = fixtures::Damage::kEveryPrefix,
                         .decode = DecodeJpeg2000,
                         .files = {"jpeg2000/rgb.j2k", "jpeg2000/lossy.j2k", "jpeg2000/tiled.j2k"},
                         .check = fixtures::NoPictureExpected},
        // Any single damaged byte past the signature, headers included.
        fixtures::Damage{.name = "every_byte",
                         .kind = fixtures::Damage::kEveryByte,
                         .decode = DecodeJpeg2000,
                         .files = {"jpeg2000/subsampled_rgba.j2k", "jpeg2000/tiled.j2k"},
                         .keep = 4,
                         .check = [](const Picture& picture) { EXPECT_GT(picture.width, 0); }}),
    fixtures::RowName());

}  // namespace

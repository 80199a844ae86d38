// TIFF decoding: the first image through libtiff for each codec and layout, the two
// compressions that are not read, and damaged files, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "imaging/decoders.h"

namespace {

using imaging::Picture;

struct Good {
  const char* name;
  const char* expected;  // the .rgba file
  bool alpha;
  int tolerance = 0;
};

const Good kGood[] = {
    {"rgb_none", "rgb", false},
    {"rgb_lzw", "rgb", false},
    {"rgb_lzw_predictor", "rgb", false},
    {"rgb_deflate", "rgb", false},
    {"rgb_packbits", "rgb", false},
    {"jpeg", "smooth", false, 12},
    {"rgb_tiled", "rgb", false},
    {"rgb_planar", "rgb", false},
    {"rgb_bigendian", "rgb", false},
    {"rgb_multipage", "rgb", false},           // the first page only
    {"rgba", "rgba", true},                    // unassociated alpha: colour as stored
    {"premultiplied", "premultiplied", true},  // associated alpha: colour divided back
    {"grey", "grey", false},
    {"palette", "palette", false},
    {"bilevel_g4", "bilevel", false},
};

class TiffGood : public testing::TestWithParam<Good> {};

TEST_P(TiffGood, DecodesThePixels) {
  const Good& good = GetParam();
  const std::optional<Picture> picture =
      fixtures::LoadSilently(std::string("tiff/") + good.name + ".tif");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 11);
  EXPECT_EQ(picture->alpha, good.alpha);
  fixtures::ExpectRgbaPixels(
      *picture, fixtures::Bytes(std::string("tiff/") + good.expected + ".rgba"), good.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiffGood, testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bad {
  const char* name;
  bool recognised;  // by the TIFF decoder, which then stops the search for a format
};

const Bad kBad[] = {
    {"ojpeg", false},          // compression 6
    {"old_deflate", false},    // compression 32946
    {"bad_truncated", false},  // the directory is cut off: libtiff cannot open it
    {"bad_strip_beyond_end", true},
    {"bad_flipped_lzw", true},
    {"bad_zero_width", false},
    {"bad_giant", true},
    {"bad_huge_in_tiny_file", true},  // refused before allocating: the data cannot fill it
    {"bad_huge_lzw", true},
    {"bad_strip_offset", true},
    {"bad_garbage_after_signature", false},
};

class TiffBad : public testing::TestWithParam<Bad> {};

TEST_P(TiffBad, GivesNoPicture) {
  const Bad& bad = GetParam();
  const std::string fixture = std::string("tiff/") + bad.name + ".tif";
  EXPECT_FALSE(fixtures::LoadSilently(fixture));
  const std::vector<std::uint8_t> bytes = fixtures::Bytes(fixture);
  imaging::DecodeResult result;
  EXPECT_EQ(fixtures::OutputDuring([&] { result = imaging::DecodeTiff(bytes); }), "");
  EXPECT_EQ(result.recognised, bad.recognised);
  EXPECT_FALSE(result.picture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiffBad, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged JPEG data only makes libjpeg warn: whatever it makes of it, it does so quietly.
TEST(TiffDamage, FlippedJpegDataIsQuiet) {
  fixtures::LoadSilently("tiff/bad_flipped_jpeg.tif");
}

// Random damage to every good file: a picture or none, never a crash or a message.
TEST(TiffDamage, MutatedFilesDecodeSilently) {
  std::mt19937 random(4321);
  imaging::EnableAllDecoders();
  for (const Good& good : kGood) {
    const std::vector<std::uint8_t> original =
        fixtures::Bytes(std::string("tiff/") + good.name + ".tif");
    for (int round = 0; round < 80; ++round) {
      std::vector<std::uint8_t> file = original;
      const int flips = 1 + int(random() % 4);
      for (int i = 0; i < flips; ++i) file[4 + random() % (file.size() - 4)] ^= 1u << random() % 8;
      if (round % 5 == 0) file.resize(4 + random() % (file.size() - 4));
      std::optional<Picture> picture;
      ASSERT_EQ(fixtures::OutputDuring([&] { picture = imaging::DecodePicture(file); }), "")
          << good.name << " round " << round;
    }
  }
}

}  // namespace

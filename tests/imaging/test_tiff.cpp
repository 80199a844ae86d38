// TIFF decoding: the first image through libtiff for each codec and layout, the two
// compressions that are not read, and damaged files, all without a word on stdout or stderr.
#include <gtest/gtest.h>
#include <unistd.h>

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

// What the code run writes to stdout and stderr. Under AddressSanitizer the streams are left
// alone, so that its reports stay visible; the plain build checks the silence.
std::string CapturedOutput(const std::function<void()>& run) {
#if defined(__SANITIZE_ADDRESS__)
  run();
  return {};
#else
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  const int saved_out = dup(1), saved_err = dup(2);
  dup2(fileno(sink), 1);
  dup2(fileno(sink), 2);
  run();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += char(c);
  std::fclose(sink);
  return text;
#endif
}

std::optional<Picture> LoadSilently(const std::string& fixture) {
  std::optional<Picture> picture;
  EXPECT_EQ(CapturedOutput([&] { picture = fixtures::Load(fixture); }), "") << fixture;
  return picture;
}

// Compares with 8-bit R,G,B,A per pixel, rows top first, each channel within the tolerance.
void ExpectPixels(const Picture& picture, const std::vector<std::uint8_t>& rgba, int tolerance) {
  ASSERT_EQ(rgba.size(), std::size_t(picture.width) * std::size_t(picture.height) * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * picture.width + x) * 4];
      const std::uint32_t got = picture.row(y)[x];
      const int channels[4][2] = {{int(got >> 16 & 0xFF), p[0]},
                                  {int(got >> 8 & 0xFF), p[1]},
                                  {int(got & 0xFF), p[2]},
                                  {int(got >> 24), p[3]}};
      for (const auto& [actual, expected] : channels) {
        ASSERT_LE(std::abs(actual - expected), tolerance)
            << "pixel (" << x << ", " << y << ") is " << std::hex << got;
      }
    }
  }
}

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
  const std::optional<Picture> picture = LoadSilently(std::string("tiff/") + good.name + ".tif");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 11);
  EXPECT_EQ(picture->alpha, good.alpha);
  ExpectPixels(*picture, fixtures::Bytes(std::string("tiff/") + good.expected + ".rgba"),
               good.tolerance);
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
  EXPECT_FALSE(LoadSilently(fixture));
  const std::vector<std::uint8_t> bytes = fixtures::Bytes(fixture);
  imaging::DecodeResult result;
  EXPECT_EQ(CapturedOutput([&] { result = imaging::DecodeTiff(bytes); }), "");
  EXPECT_EQ(result.recognised, bad.recognised);
  EXPECT_FALSE(result.picture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiffBad, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged JPEG data only makes libjpeg warn: whatever it makes of it, it does so quietly.
TEST(TiffDamage, FlippedJpegDataIsQuiet) {
  LoadSilently("tiff/bad_flipped_jpeg.tif");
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
      ASSERT_EQ(CapturedOutput([&] { picture = imaging::DecodePicture(file); }), "")
          << good.name << " round " << round;
    }
  }
}

}  // namespace

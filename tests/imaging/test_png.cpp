// PNG decoding: every colour type and bit depth to exact 8-bit pixels, and damaged files
// that give no picture, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <cstdio>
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
  const char* expected;  // the .rgba file, when it is not the one of the same name
  bool alpha;
};

const Good kGood[] = {
    {"rgb8", nullptr, false},
    {"rgba8", nullptr, true},
    {"grey8", nullptr, false},
    {"greyalpha8", nullptr, true},
    {"palette8", nullptr, false},
    {"palette8_trns", nullptr, true},
    {"palette4_adam7", nullptr, false},
    {"grey1", nullptr, false},
    {"grey2", nullptr, false},
    {"grey4", nullptr, false},
    {"grey2_adam7", nullptr, false},
    {"rgb8_adam7", nullptr, false},
    {"rgb16", nullptr, false},  // high bytes, not rounded
    {"rgba16", nullptr, true},
    {"rgb8_trns", nullptr, true},
    {"grey8_trns", nullptr, true},
    {"rgb8_gamma", nullptr, false},         // gamma and the like are not applied
    {"rgb8_ancillary_crc", "rgb8", false},  // libpng only warns about it
};

class PngGood : public testing::TestWithParam<Good> {};

TEST_P(PngGood, DecodesExactPixels) {
  const Good& good = GetParam();
  const std::optional<Picture> picture =
      fixtures::LoadSilently(std::string("png/") + good.name + ".png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 11);
  EXPECT_EQ(picture->alpha, good.alpha);
  fixtures::ExpectRgbaPixels(
      *picture,
      fixtures::Bytes(std::string("png/") + (good.expected ? good.expected : good.name) + ".rgba"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngGood, testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bad {
  const char* name;
  bool recognised;  // by the PNG decoder, which then stops the search for a format
};

const Bad kBad[] = {
    {"truncated_idat", true},
    {"truncated_header", false},
    {"crc_error", true},
    {"bad_deflate", true},
    {"short_stream", true},
    {"zero_width", false},  // libpng refuses the header
    {"bad_depth", false},
    {"palette_missing", false},
    {"giant", true},
    {"huge_in_tiny_file", true},  // refused before allocating: the data cannot fill it
    {"garbage_after_signature", false},
};

class PngBad : public testing::TestWithParam<Bad> {};

TEST_P(PngBad, GivesNoPicture) {
  const Bad& bad = GetParam();
  const std::string fixture = std::string("png/bad_") + bad.name + ".png";
  EXPECT_FALSE(fixtures::LoadSilently(fixture));
  const std::vector<std::uint8_t> bytes = fixtures::Bytes(fixture);
  imaging::DecodeResult result;
  EXPECT_EQ(fixtures::OutputDuring([&] { result = imaging::DecodePng(bytes); }), "");
  EXPECT_EQ(result.recognised, bad.recognised);
  EXPECT_FALSE(result.picture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngBad, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Gives every chunk its right CRC again, so that damage reaches the decoder behind the check.
void FixCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (png.size() - at >= 12) {
    const std::size_t length =
        std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const std::uint32_t crc = Crc(&png[at + 4], length + 4);
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
    at += length + 12;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The silence checks would see a message.
TEST(PngDamage, SilenceChecksSeeOutput) {
  EXPECT_EQ(fixtures::OutputDuring([] { std::fputs("out", stdout); }), "out");
  EXPECT_EQ(fixtures::OutputDuring([] { std::fputs("err", stderr); }), "err");
}
#endif

// Random damage to every good file, with and without repaired CRCs: a picture or none,
// never a crash or a message.
TEST(PngDamage, MutatedFilesDecodeSilently) {
  std::mt19937 random(1234);
  imaging::EnableAllDecoders();
  for (const Good& good : kGood) {
    const std::vector<std::uint8_t> original =
        fixtures::Bytes(std::string("png/") + good.name + ".png");
    for (int round = 0; round < 60; ++round) {
      std::vector<std::uint8_t> file = original;
      const int flips = 1 + int(random() % 4);
      for (int i = 0; i < flips; ++i) file[8 + random() % (file.size() - 8)] ^= 1u << random() % 8;
      if (round % 5 == 0) file.resize(8 + random() % (file.size() - 8));
      if (round % 2 == 0) FixCrcs(file);
      std::optional<Picture> picture;
      ASSERT_EQ(fixtures::OutputDuring([&] { picture = imaging::DecodePicture(file); }), "")
          << good.name << " round " << round;
      if (picture) {
        EXPECT_LE(std::uint64_t(picture->width) * picture->height, 1u << 20);
      }
    }
  }
}

}  // namespace

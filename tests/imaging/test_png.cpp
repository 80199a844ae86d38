// PNG decoding: every colour type and bit depth to exact 8-bit pixels, and damaged files
// that give no picture, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/decoders.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"
#include "tests/png_crc.h"

namespace {

using imaging::Picture;

const fixtures::GoodFile kGood[] = {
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

using PngGood = testing::TestWithParam<fixtures::GoodFile>;

TEST_P(PngGood, DecodesExactPixels) {
  fixtures::ExpectGoodFile("png", ".png", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngGood, testing::ValuesIn(kGood), fixtures::RowName());

// Whether the PNG decoder recognises the file, which then stops the search for a format.
const fixtures::BadFile kBad[] = {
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

using PngBad = testing::TestWithParam<fixtures::BadFile>;

TEST_P(PngBad, GivesNoPicture) {
  const fixtures::BadFile& bad = GetParam();
  fixtures::ExpectBadFile(std::string("png/bad_") + bad.name + ".png", imaging::DecodePng,
                          bad.recognised);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngBad, testing::ValuesIn(kBad), fixtures::RowName());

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
  fixtures::ExpectRandomDamageSurvived(
      fixtures::Paths("png", ".png", kGood),
      {.seed = 1234,
       .rounds = 60,
       .keep = 8,
       .mend =
           [](int round, std::vector<std::uint8_t>& file) {
             if (round % 2 == 0) fixtures::MendChunkCrcs(file);
           },
       .check =
           [](const Picture& picture) {
             EXPECT_LE(std::uint64_t(picture.width) * picture.height, 1u << 20);
           }});
}

}  // namespace

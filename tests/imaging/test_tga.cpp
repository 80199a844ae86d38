// TGA decoding: true-colour pictures, plain and run-length encoded, in every depth and
// origin; other TGA types are not recognised; damaged files give no picture, quietly.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/decoders.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"

namespace {

using fixtures::BadFiles;
using fixtures::DamagedCopies;
using fixtures::GoodFiles;
using imaging::Picture;
using imaging::Refusal;

const fixtures::GoodFile kGood[] = {
    {"t2_16_bottom", nullptr, false},  // the alpha bit of 16-bit pixels is not kept
    {"t2_16_top", nullptr, false},
    {"t2_24_bottom", nullptr, false},
    {"t2_24_top", nullptr, false},
    {"t2_32_bottom", nullptr, true},
    {"t2_32_top", nullptr, true},
    {"t2_32_no_alpha_bits", nullptr, false},
    {"t2_24_right_to_left", nullptr, false},
    {"t2_24_id_and_map", nullptr, false},
    {"t10_16_bottom", nullptr, false},
    {"t10_16_top", nullptr, false},
    {"t10_24_bottom", nullptr, false},
    {"t10_24_top", nullptr, false},
    {"t10_32_bottom", nullptr, true},
    {"t10_32_top", nullptr, true},
    {"t10_24_right_to_left", nullptr, false},
    {"im_t2_24", nullptr, false},  // written by another program
    {"im_t10_24", nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Tga, GoodFiles,
                         testing::ValuesIn(fixtures::GoodFileCases("tga", ".tga", kGood)),
                         fixtures::RowName());

// Why the TGA decoder, and so the loader, gives no picture.
const fixtures::BadFile kBad[] = {
    {"type1_colour_mapped", Refusal::kNotRecognised},
    {"type3_grey", Refusal::kNotRecognised},
    {"bad_short_header", Refusal::kNotRecognised},
    {"bad_header_only", Refusal::kDamaged},
    {"bad_truncated", Refusal::kDamaged},
    {"bad_truncated_rle", Refusal::kDamaged},
    {"bad_zero_width", Refusal::kDamaged},
    {"bad_zero_height", Refusal::kDamaged},
    {"bad_giant", Refusal::kOverLimit},
    {"bad_huge_in_tiny_file",
     Refusal::kDamaged},  // refused before allocating: the data cannot fill it
    {"bad_huge_rle_in_tiny_file", Refusal::kDamaged},
    {"bad_bad_depth", Refusal::kDamaged},
    {"bad_map_past_end", Refusal::kDamaged},
    {"bad_rle_past_end", Refusal::kDamaged},  // a run longer than the pixels left
    {"bad_rle_raw_past_end", Refusal::kDamaged},
};

INSTANTIATE_TEST_SUITE_P(Tga, BadFiles,
                         testing::ValuesIn(fixtures::BadFileCases(imaging::DecodeTga, "tga/",
                                                                  ".tga", kBad)),
                         fixtures::RowName());

// Builds a 2 x 2 RLE file, bottom row first, from the packets given.
std::vector<std::uint8_t> Rle2x2(std::initializer_list<std::uint8_t> packets) {
  std::vector<std::uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  for (std::uint8_t byte : packets) tga.push_back(byte);
  return tga;
}

// One run over all four pixels crosses the row end; a raw packet can do the same; data
// after the last packet is ignored.
TEST(TgaRle, PacketsMayCrossRowEnds) {
  const auto check = [](const std::vector<std::uint8_t>& file,
                        std::array<std::uint32_t, 4> topThenBottom) {
    const std::optional<Picture> picture = imaging::DecodeTga(imaging::Input(file)).picture;
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->row(0)[0], topThenBottom[0]);
    EXPECT_EQ(picture->row(0)[1], topThenBottom[1]);
    EXPECT_EQ(picture->row(1)[0], topThenBottom[2]);
    EXPECT_EQ(picture->row(1)[1], topThenBottom[3]);
  };
  const std::uint32_t blue = imaging::Rgb(0, 0, 255), red = imaging::Rgb(255, 0, 0);
  check(Rle2x2({0x83, 255, 0, 0}), {blue, blue, blue, blue});
  check(Rle2x2({0x00, 255, 0, 0, 0x02, 0, 0, 255, 0, 0, 255, 255, 0, 0, 1, 2, 3}),
        {red, blue, blue, red});
  EXPECT_FALSE(
      imaging::DecodeTga(imaging::Input(Rle2x2({0x84, 255, 0, 0}))).picture);  // five pixels
  EXPECT_FALSE(imaging::DecodeTga(imaging::Input(Rle2x2({0x82, 255, 0, 0})))
                   .picture);  // three, then nothing
}

// Random damage to every good file, through the whole loader.
INSTANTIATE_TEST_SUITE_P(Tga, DamagedCopies,
                         testing::Values(fixtures::Damage{
                             .name = "random_bits",
                             .kind = fixtures::Damage::kRandomBits,
                             .decode = fixtures::DecodeWithEveryDecoder,
                             .files = fixtures::Paths("tga", ".tga", kGood),
                             .seed = 2468,
                             .rounds = 80}),
                         fixtures::RowName());

}  // namespace

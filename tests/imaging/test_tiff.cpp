// TIFF decoding: the first image through libtiff for each codec and layout, the two
// compressions that are not read, and damaged files, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
    // CMYK as ImageMagick reads it; libtiff drops the fraction where black is applied.
    {"cmyk", "rgb", false, 1},
    {"cmyk16", "cmyk16", false, 1},
    {"cmyk16_upside_down", "cmyk16_upside_down", false, 1},  // orientation 3: turned round
};

INSTANTIATE_TEST_SUITE_P(Tiff, GoodFiles,
                         testing::ValuesIn(fixtures::GoodFileCases("tiff", ".tif", kGood)),
                         fixtures::RowName());

// Why the TIFF decoder, and so the loader, gives no picture: what libtiff cannot open is no
// TIFF file, and the search for a format goes on.
const fixtures::BadFile kBad[] = {
    {"ojpeg", Refusal::kNotRecognised},          // compression 6
    {"old_deflate", Refusal::kNotRecognised},    // compression 32946
    {"bad_truncated", Refusal::kNotRecognised},  // the directory is cut off: libtiff cannot open it
    {"bad_strip_beyond_end", Refusal::kDamaged},
    {"bad_flipped_lzw", Refusal::kDamaged},
    {"bad_zero_width", Refusal::kNotRecognised},
    {"bad_giant", Refusal::kOverLimit},
    {"bad_huge_in_tiny_file",
     Refusal::kDamaged},  // refused before allocating: the data cannot fill it
    {"bad_huge_lzw", Refusal::kDamaged},
    {"bad_strip_offset", Refusal::kDamaged},
    {"bad_garbage_after_signature", Refusal::kNotRecognised},
};

INSTANTIATE_TEST_SUITE_P(Tiff, BadFiles,
                         testing::ValuesIn(fixtures::BadFileCases(imaging::DecodeTiff, "tiff/",
                                                                  ".tif", kBad)),
                         fixtures::RowName());

// Damaged JPEG data only makes libjpeg warn: whatever it makes of it, it does so quietly.
TEST(TiffDamage, FlippedJpegDataIsQuiet) {
  fixtures::LoadSilently("tiff/bad_flipped_jpeg.tif");
}

// Random damage past the byte order and version to every good file, through the whole
// loader.
INSTANTIATE_TEST_SUITE_P(Tiff, DamagedCopies,
                         testing::Values(fixtures::Damage{
                             .name = "random_bits",
                             .kind = fixtures::Damage::kRandomBits,
                             .decode = fixtures::DecodeWithEveryDecoder,
                             .files = fixtures::Paths("tiff", ".tif", kGood),
                             .keep = 4,
                             .seed = 4321,
                             .rounds = 80}),
                         fixtures::RowName());

}  // namespace

// TIFF decoding: the first image through libtiff for each codec and layout, the two
// compressions that are not read, and damaged files, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <algorithm>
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

// 16-bit CMYK, which the decoder turns itself: every orientation shows the stored rows as
// libtiff's RGBA reader shows them, 5 to 8 as 1 to 4 (mirrored for 2, 3, 6 and 7, upside down
// for 3, 4, 7 and 8). The fixture is stored turned round, with orientation 3.
TEST(Tiff, Cmyk16FollowsEveryOrientation) {
  std::vector<std::uint8_t> file = fixtures::Bytes("tiff/cmyk16_upside_down.tif");
  const std::vector<std::uint8_t> shown = fixtures::Bytes("tiff/cmyk16_upside_down.rgba");
  const int width = 19, height = 11;
  // The value of the orientation entry (tag 274) of the one directory.
  const std::size_t directory = file[4] | file[5] << 8 | file[6] << 16 | std::size_t(file[7]) << 24;
  std::size_t value = 0;
  const int entries = file[directory] | file[directory + 1] << 8;
  for (int i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * std::size_t(i);
    if ((file[entry] | file[entry + 1] << 8) == 274) value = entry + 8;
  }
  ASSERT_NE(value, 0u);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    file[value] = std::uint8_t(orientation);
    const bool mirrored =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool upsideDown =
        orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    // The stored rows are the fixture's picture turned round; this orientation's picture is
    // they, mirrored and turned over as it asks.
    std::vector<std::uint8_t> expected(shown.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int storedX = width - 1 - x, storedY = height - 1 - y;
        const int sx = mirrored ? width - 1 - storedX : storedX;
        const int sy = upsideDown ? height - 1 - storedY : storedY;
        std::copy_n(&shown[(std::size_t(sy) * width + sx) * 4], 4,
                    &expected[(std::size_t(y) * width + x) * 4]);
      }
    }
    const std::optional<Picture> picture =
        fixtures::DecodeSilently(imaging::DecodeTiff, file).picture;
    ASSERT_TRUE(picture);
    fixtures::ExpectRgbaPixels(*picture, expected, 1);
  }
}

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

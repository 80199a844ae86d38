// Rows of samples to pixels: every vector path and the chosen one against the portable
// conversion, over every short length and misaligned starts, leaving the pixels past the row
// as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/argb_rows.h"
#include "imaging/picture.h"

namespace {

using imaging::ArgbRowPath;

TEST(ArgbRows, PortableConversionGivesArgbWords) {
  const std::uint8_t rgb[] = {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF};
  const std::uint8_t rgba[] = {0x12, 0x34, 0x56, 0x00, 0xAB, 0xCD, 0xEF, 0x80};
  std::uint32_t out[2];
  imaging::RgbToArgbPortable(rgb, out, 2);
  EXPECT_EQ(out[0], imaging::Argb(0xFF, 0x12, 0x34, 0x56));
  EXPECT_EQ(out[1], imaging::Argb(0xFF, 0xAB, 0xCD, 0xEF));
  imaging::RgbaToArgbPortable(rgba, out, 2);
  EXPECT_EQ(out[0], imaging::Argb(0x00, 0x12, 0x34, 0x56));
  EXPECT_EQ(out[1], imaging::Argb(0x80, 0xAB, 0xCD, 0xEF));
}

TEST(ArgbRows, VectorAndPortablePathsAgree) {
  std::vector<ArgbRowPath> paths = imaging::VectorArgbRowPaths();
  paths.push_back({"chosen", imaging::RgbToArgb, imaging::RgbaToArgb});
  for (const ArgbRowPath& path : paths) {
    SCOPED_TRACE(path.name);
    std::mt19937 random(7);
    for (const int channels : {3, 4}) {
      const imaging::ArgbRowFunction vector = channels == 3 ? path.rgb : path.rgba;
      const imaging::ArgbRowFunction portable =
          channels == 3 ? imaging::RgbToArgbPortable : imaging::RgbaToArgbPortable;
      for (std::size_t pixels = 0; pixels < 70; ++pixels) {
        const std::size_t from = random() % 16;
        // Exactly as many samples as the row needs, so that reading past them shows.
        std::vector<std::uint8_t> samples(from + pixels * std::size_t(channels));
        for (std::uint8_t& s : samples) s = std::uint8_t(random());
        std::vector<std::uint32_t> got(pixels + 5, 0x5A5A5A5Au), want = got;
        vector(samples.data() + from, got.data() + 1, pixels);
        portable(samples.data() + from, want.data() + 1, pixels);
        ASSERT_EQ(got, want) << channels << " channels, " << pixels << " pixels";
      }
    }
  }
}

}  // namespace

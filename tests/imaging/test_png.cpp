// PNG decoding: every colour type and bit depth to exact 8-bit pixels, and damaged files
// that give no picture, all without a word on stdout or stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include "imaging/decoders.h"
#include "imaging/loader.h"
#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"
#include "tests/png_crc.h"

namespace {

using fixtures::BadFiles;
using fixtures::DamagedCopies;
using fixtures::GoodFiles;
using imaging::Picture;
using imaging::Refusal;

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

INSTANTIATE_TEST_SUITE_P(Png, GoodFiles,
                         testing::ValuesIn(fixtures::GoodFileCases("png", ".png", kGood)),
                         fixtures::RowName());

// Why the PNG decoder, and so the loader, gives no picture: a header libpng cannot read is no
// PNG header, and the search for a format goes on.
const fixtures::BadFile kBad[] = {
    {"truncated_idat", Refusal::kDamaged},
    {"truncated_header", Refusal::kNotRecognised},
    {"crc_error", Refusal::kDamaged},
    {"bad_deflate", Refusal::kDamaged},
    {"short_stream", Refusal::kDamaged},
    {"zero_width", Refusal::kNotRecognised},  // libpng refuses the header
    {"bad_depth", Refusal::kNotRecognised},
    {"palette_missing", Refusal::kNotRecognised},
    {"giant", Refusal::kOverLimit},
    {"huge_in_tiny_file", Refusal::kDamaged},  // refused before allocating: the data cannot fill it
    {"garbage_after_signature", Refusal::kNotRecognised},
};

INSTANTIATE_TEST_SUITE_P(Png, BadFiles,
                         testing::ValuesIn(fixtures::BadFileCases(imaging::DecodePng, "png/bad_",
                                                                  ".png", kBad)),
                         fixtures::RowName());

#if !defined(__SANITIZE_ADDRESS__)
// The silence checks would see a message.
TEST(PngDamage, SilenceChecksSeeOutput) {
  EXPECT_EQ(fixtures::OutputDuring([] { std::fputs("out", stdout); }), "out");
  EXPECT_EQ(fixtures::OutputDuring([] { std::fputs("err", stderr); }), "err");
}
#endif

// Random damage past the signature to every good file, with and without repaired CRCs,
// through the whole loader.
INSTANTIATE_TEST_SUITE_P(Png, DamagedCopies,
                         testing::Values(fixtures::Damage{
                             .name = "random_bits",
                             .kind = fixtures::Damage::kRandomBits,
                             .decode = fixtures::DecodeWithEveryDecoder,
                             .files = fixtures::Paths("png", ".png", kGood),
                             .keep = 8,
                             .check =
                                 [](const Picture& picture) {
                                   EXPECT_LE(std::uint64_t(picture.width) * picture.height,
                                             1u << 20);
                                 },
                             .seed = 1234,
                             .rounds = 60,
                             .mend =
                                 [](int round, std::vector<std::uint8_t>& file) {
                                   if (round % 2 == 0) fixtures::MendChunkCrcs(file);
                                 }}),
                         fixtures::RowName());

// A file much larger than the block the loader reads at a time: the picture read through the
// file's descriptor is the one decoded from the file held whole.
TEST(PngThroughTheFile, ReadABlockAtATimeGivesEveryPixel) {
  QImage image(2400, 1600, QImage::Format_RGB32);
  std::mt19937 random(3);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  const std::string path = testing::TempDir() + "/read_in_blocks.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG", /*quality=*/100));  // stored

  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  ASSERT_GT(whole.size(), 4 * imaging::kMaxGetBytes);
  const imaging::DecodeResult expected = imaging::DecodePng(imaging::Input(whole));
  ASSERT_TRUE(expected.picture);

  imaging::EnableAllDecoders();
  const std::optional<imaging::Picture> loaded = imaging::ReadPicture(path.c_str()).picture;
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(fixtures::SamePixels(*loaded, *expected.picture));
  std::remove(path.c_str());
}

// Metadata is skipped up to 16 MB before the pixel data, also in one chunk longer than
// libpng's default bound of 8 MB; past 16 MB the file gives no picture, being over that limit.
TEST(PngMetadata, UpTo16MegabytesIsSkipped) {
  struct Case {
    std::vector<std::size_t> textChunks;  // the lengths of text chunks after the header
    Refusal refusal;
  };
  imaging::EnableAllDecoders();
  const std::vector<std::uint8_t> plain = fixtures::Bytes("png/rgb8.png");
  const std::optional<Picture> expected = imaging::DecodePicture(plain).picture;
  ASSERT_TRUE(expected);
  for (const Case& c : {Case{{9u << 20}, Refusal::kNone}, Case{{17u << 20}, Refusal::kOverLimit},
                        Case{{9u << 20, 9u << 20}, Refusal::kOverLimit}}) {
    SCOPED_TRACE(c.textChunks.size() == 1 ? std::to_string(c.textChunks[0] >> 20) + " MB"
                                          : "two chunks");
    std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 8 + 25);  // signature, IHDR
    for (const std::size_t length : c.textChunks) {
      std::vector<std::uint8_t> chunk = {std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                         std::uint8_t(length >> 8), std::uint8_t(length)};
      chunk.insert(chunk.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0});
      chunk.resize(8 + length, 'x');
      const std::uint32_t crc = fixtures::Crc32(&chunk[4], length + 4);
      chunk.insert(chunk.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16),
                                 std::uint8_t(crc >> 8), std::uint8_t(crc)});
      file.insert(file.end(), chunk.begin(), chunk.end());
    }
    file.insert(file.end(), plain.begin() + 8 + 25, plain.end());
    imaging::DecodeResult result;
    EXPECT_EQ(fixtures::OutputDuring([&] { result = imaging::DecodePicture(file); }), "");
    EXPECT_EQ(result.refusal, c.refusal);
    ASSERT_EQ(result.picture.has_value(), c.refusal == Refusal::kNone);
    if (result.picture) {
      EXPECT_TRUE(fixtures::SamePixels(*result.picture, *expected));
    }
  }
}

}  // namespace

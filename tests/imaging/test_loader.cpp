// Finding the format from the content, and the enabled decoders.
#include <gtest/gtest.h>

#include "imaging/loader.h"
#include "tests/imaging/fixtures.h"

namespace {

// An uncompressed 2 x 1 TGA picture, bottom-up, 24 bits: a blue and a red pixel.
std::vector<std::uint8_t> TinyTga() {
  std::vector<std::uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = 2;   // width
  tga[14] = 1;   // height
  tga[16] = 24;  // bits per pixel
  for (std::uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}) tga.push_back(b);
  return tga;
}

// The enabled decoders belong to the whole process: each test here puts the editor's order
// back, also when it stops early.
class Sniff : public ::testing::Test {
 protected:
  void TearDown() override {
    imaging::DisableAllDecoders();
    imaging::EnableAllDecoders();
  }
};

TEST_F(Sniff, DecodersMustBeEnabledToBeTried) {
  using imaging::Decoder;
  const std::vector<std::uint8_t> tga = TinyTga();
  imaging::DisableAllDecoders();
  EXPECT_FALSE(imaging::DecodePicture(tga));
  imaging::EnableDecoder(Decoder::Tga);
  std::optional<imaging::Picture> picture = imaging::DecodePicture(tga);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->row(0)[0], 0xFF0000FFu);
  EXPECT_EQ(picture->row(0)[1], 0xFFFF0000u);
  // Enabling the rest appends them; the first enabled stays first.
  imaging::EnableAllDecoders();
  EXPECT_EQ(imaging::EnabledDecoders(),
            (std::vector<Decoder>{Decoder::Tga, Decoder::Jpeg, Decoder::Jpeg2000, Decoder::Png,
                                  Decoder::Tiff}));
}

TEST_F(Sniff, BmpAndIconNeedNoEnabling) {
  imaging::DisableAllDecoders();
  EXPECT_TRUE(imaging::ReadPicture(fixtures::Path("bmp/rgb24.bmp").c_str()));
  EXPECT_TRUE(imaging::ReadPicture(fixtures::Path("ico/sizes.ico").c_str()));
}

// "BM" decides: the TGA decoder would claim this file (its byte 2 is 2), yet it is a BMP
// or nothing, and it is no BMP.
TEST_F(Sniff, BmIsBmpOrNothing) {
  std::vector<std::uint8_t> file = TinyTga();
  file[0] = 'B';
  file[1] = 'M';
  imaging::EnableAllDecoders();
  EXPECT_TRUE(imaging::DecodeTga(file).recognised);
  EXPECT_FALSE(imaging::DecodePicture(file));
}

TEST_F(Sniff, FilesOfNoKnownFormatGiveNoPicture) {
  imaging::EnableAllDecoders();
  const std::vector<std::vector<std::uint8_t>> files = {
      {}, {'B'}, {'h', 'e', 'l', 'l', 'o'}, std::vector<std::uint8_t>(100, 0)};
  for (const auto& file : files) EXPECT_FALSE(imaging::DecodePicture(file));
  EXPECT_FALSE(imaging::ReadPicture(fixtures::Path("does/not/exist.png").c_str()));
  EXPECT_FALSE(imaging::ReadPicture(fixtures::Path("bmp").c_str()));  // a folder
}

TEST_F(Sniff, TheFileNameDoesNotMatter) {
  // The content decides; the name of a BMP fixture with the ending .png changes nothing.
  const std::string copy = ::testing::TempDir() + "/really_a_bmp.png";
  {
    std::ofstream out(copy, std::ios::binary);
    const std::vector<std::uint8_t> bytes = fixtures::Bytes("bmp/rgb24.bmp");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  imaging::EnableAllDecoders();
  std::optional<imaging::Picture> picture = imaging::ReadPicture(copy.c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 7);
}

}  // namespace

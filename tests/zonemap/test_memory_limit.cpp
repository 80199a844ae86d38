// Loads and gestures in a child process whose address space is limited well below what a
// large legal picture needs. Memory that cannot be had for a decoded picture, a decoder's
// working buffers, a scaled picture or the kept untinted copy gives no picture (for the
// copy: a reset that reads the file again); the child goes on, prints nothing and ends
// normally.
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <functional>
#include <random>

#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "tests/limited_child.h"
#include "tests/zonemap/zonemap_test.h"
#include "zonemap/for_testing.h"

namespace {

using zonemap_test::kGadget;
using zonemap_test::kId;

// The large pictures: 6000 x 6000, 137 MiB as decoded pixels, from files of at most about a
// megabyte. The limits below are not exact: the C library may still hand out up to 64 MiB
// that an arena of another thread reserved before, and the pictures are larger than that.
constexpr int kSide = 6000;
using limited_child::kMiB;

QByteArray Le(std::uint32_t value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(char(value >> (8 * i) & 0xFF));
  return out;
}

// Grey with noise in its first rows, so that the compressed formats hold enough bytes for
// the size they declare.
QImage Grey() {
  QImage image(kSide, kSide, QImage::Format_Grayscale8);
  image.fill(128);
  std::mt19937 random(1);
  for (int y = 0; y < 40; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < kSide; ++x) row[x] = uchar(random());
  }
  return image;
}

QByteArray Encoded(const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Grey().save(&buffer, format);
  return bytes;
}

// 8-bit run-length BMP: each row in runs of at most 255 pixels of palette entry 0.
QByteArray Bmp() {
  QByteArray data;
  for (int y = 0; y < kSide; ++y) {
    for (int left = kSide; left > 0; left -= 255)
      data.append(char(std::min(left, 255))).append('\0');
    data.append('\0').append('\0');  // end of row
  }
  data.append('\0').append('\1');  // end of picture
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  QByteArray file = "BM" + Le(offset + std::uint32_t(data.size()), 4) + Le(0, 4) + Le(offset, 4);
  file += Le(40, 4) + Le(kSide, 4) + Le(kSide, 4) + Le(1, 2) + Le(8, 2) + Le(1, 4) +
          Le(std::uint32_t(data.size()), 4) + Le(0, 16);
  for (int i = 0; i < 256; ++i) file += Le(0x808080, 4);
  return file + data;
}

// An icon whose one image is a PNG file.
QByteArray Icon() {
  const QByteArray png = Encoded("PNG");
  return Le(0, 2) + Le(1, 2) + Le(1, 2) + Le(0, 4) + Le(1, 2) + Le(32, 2) +
         Le(std::uint32_t(png.size()), 4) + Le(22, 4) + png;
}

// Run-length TGA, 24 bits: packets of 128 equal pixels.
QByteArray Tga() {
  QByteArray file(18, '\0');
  file[2] = 10;
  file.replace(12, 4, Le(kSide, 2) + Le(kSide, 2));
  file[16] = 24;
  const QByteArray packet("\xFF\x80\x80\x80", 4);
  for (int i = 0; i < kSide * kSide / 128; ++i) file += packet;  // 6000 * 6000 = 128 * 281250
  return file;
}

// Deflate-compressed grey TIFF, written by libtiff.
bool WriteTiff(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  const QImage grey = Grey();
  bool ok = true;
  for (int y = 0; y < kSide && ok; ++y)
    ok = TIFFWriteScanline(tif, const_cast<uchar*>(grey.constScanLine(y)), std::uint32_t(y)) == 1;
  TIFFClose(tif);
  return ok;
}

using limited_child::Ending;
using limited_child::RunLimited;

class MemoryLimit : public zonemap_test::ZonemapTest {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#endif
    zonemap::SetPictureReuseForTesting(true);
  }
  std::string Write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path.toStdString();
  }
  // The large pictures of every format, each checked to load without a limit.
  std::vector<std::string> LargePictures() {
    std::vector<std::string> files = {
        Write("large.bmp", Bmp()),          Write("large.ico", Icon()),
        Write("large.jpg", Encoded("JPG")), Write("large.png", Encoded("PNG")),
        Write("large.tga", Tga()),          std::string(ZM_FIXTURES "/large/grey_6000.j2k")};
    files.push_back(dir_.filePath("large.tif").toStdString());
    EXPECT_TRUE(WriteTiff(files.back()));
    for (const std::string& file : files) {
      const std::optional<imaging::Picture> picture = imaging::ReadPicture(file.c_str()).picture;
      EXPECT_TRUE(picture && picture->width == kSide && picture->height == kSide) << file;
    }
    return files;
  }
  static void ExpectEndedWell(const Ending& ending) {
    limited_child::ExpectEndedWell(ending);
  }
};

// 8 MiB beyond the start: no large picture fits, whichever decoder reads it, and the loader
// says so. With more room the picture may fit while a decoder's working buffers do not, or
// both fit; whatever the outcome, the gestures go on and a picture shown is whole and tinted
// once.
TEST_F(MemoryLimit, LoadsAndGesturesGiveNoPicture) {
  for (const std::string& file : LargePictures()) {
    for (const std::size_t headroom : {8 * kMiB, 160 * kMiB}) {
      SCOPED_TRACE(file + ", " + std::to_string(headroom / kMiB) + " MiB");
      ExpectEndedWell(RunLimited(headroom, [&] {
        if (headroom < 64 * kMiB) {
          EXPECT_EQ(imaging::ReadPicture(file.c_str()).refusal, imaging::Refusal::kOutOfMemory);
        }
        ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
        ZonemapGadget_AddArea(kGadget, kId, 1000, 1000, 50, 50, kZonemapBox, kZonemapDefaultRadius);
        ZonemapGadget_ResetAndHighlight(kGadget, kId);
        ZonemapGadget_ResetImage(kGadget);
        ZonemapGadget_Highlight(kGadget, kId);
        QCoreApplication::processEvents();
        const ZonemapControl* record = zonemap::Record(kGadget);
        ASSERT_NE(record, nullptr);
        if (headroom < 64 * kMiB) {
          EXPECT_EQ(record->image, 0);
        }
        if (record->image != 0) {
          EXPECT_EQ(imaging::PictureWidth(record->image), kSide);
          EXPECT_EQ(imaging::ReadPixelForTesting(record->image, 1025, 1025),
                    imaging::ReadPixelForTesting(record->image, 1100, 1100) + 0x282828u);
        }
        ZonemapGadget_Free(kGadget);
      }));
    }
  }
}

// 200 MiB: the picture fits, its untinted copy does not. Every gesture then reads the file
// again and shows the same as with the copy.
TEST_F(MemoryLimit, WithoutRoomForTheCopyGesturesReadTheFile) {
  const std::string file = Write("large.tga", Tga());
  ExpectEndedWell(RunLimited(200 * kMiB, [&] {
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
    ZonemapControl* record = zonemap::Record(kGadget);
    ASSERT_TRUE(record && imaging::PictureWidth(record->image) == kSide);
    EXPECT_EQ(zonemap::LookAtFile(*record), imaging::VersionMatch::kChanged)
        << "the copy fitted after all";
    for (int x : {10, 500, 3000}) {
      ZonemapGadget_AddArea(kGadget, kId, x, x, 100, 100, kZonemapBox, kZonemapDefaultRadius);
      ZonemapGadget_ResetAndHighlight(kGadget, kId);
      QCoreApplication::processEvents();
      record = zonemap::Record(kGadget);
      EXPECT_EQ(imaging::ReadPixelForTesting(record->image, x + 50, x + 50), 0xA8A8A8u);  // tinted
      EXPECT_EQ(imaging::ReadPixelForTesting(record->image, x + 150, x + 50), 0x808080u);
    }
    ZonemapGadget_Free(kGadget);
  }));
}

// Scaling to a size whose picture does not fit, or whose picture fits but whose working
// tables do not (a very wide picture): no picture.
TEST_F(MemoryLimit, ScalingGivesNoPicture) {
  const std::string file = zonemap_test::WritePicture(dir_, "small.bmp", 40, 30);
  for (const auto& size : {std::pair{10000, 10000}, std::pair{(1 << 24) - 1, 1}}) {
    const int width = size.first, height = size.second;
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ExpectEndedWell(RunLimited(100 * kMiB, [&] {
      ZonemapGadget(Use(kGadget), 300, 10, width, height, file, 1, 0);
      const ZonemapControl* record = zonemap::Record(kGadget);
      EXPECT_TRUE(record && record->image == 0);
      ZonemapGadget_Free(kGadget);
    }));
  }
}

}  // namespace

/*
 * Computes photo-like pictures and writes them as PNG or JPEG one row at a time, so a whole
 * picture is never held in memory. TestPictures::Get answers from its map when it can; otherwise
 * WritePng or WriteJpeg sets up the library and a row function feeds it from PhotoRows. The noise
 * comes from a running state, so a picture is repeatable only when a new PhotoRows delivers its
 * rows once each, from the top down. Both libraries leave a failed call by a long jump, which is
 * why the objects with destructors live in the callers of the row functions.
 */
#include "bench/test_pictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "bench/jpeg_error.h"
#include "bench/report.h"

namespace bench {
namespace {

// The rows of the test picture, made one at a time from per-column, per-row and diagonal
// terms plus noise, so that even 48 megapixels take a moment only.
class PhotoRows {
 public:
  // Sines are computed per column, row and diagonal only. For 6000 x 4000 that makes 18000 + 12000
  // + 10000 table entries against 24 million pixels.
  PhotoRows(int width, int height) : width_(width), height_(height) {
    const double w = width, h = height, pi2 = 2 * std::numbers::pi;
    for (int x = 0; x < width; ++x) {
      col_[0].push_back(
          Term(50 * x / w + 18 * std::sin(pi2 * x / (w / 2.7)) + 6 * std::sin(x * 0.045)));
      col_[1].push_back(Term(25 * std::sin(pi2 * x / (w / 1.6) + 1) + 5 * std::sin(x * 0.07)));
      col_[2].push_back(Term(110 - 40 * x / w + 10 * std::sin(x * 0.013)));
    }
    for (int y = 0; y < height; ++y) {
      row_[0].push_back(Term(40 + 30 * y / h + 15 * std::sin(pi2 * y / (h / 1.9))));
      row_[1].push_back(
          Term(70 + 60 * y / h + 12 * std::sin(pi2 * y / (h / 3.1)) + 5 * std::sin(y * 0.05)));
      row_[2].push_back(Term(20 * std::sin(pi2 * y / (h / 0.8)) + 6 * std::sin(y * 0.033)));
    }
    // Row looks this table up at x + y, which reaches width + height - 2 at most.
    for (int d = 0; d < width + height; ++d) {
      diagonal_.push_back(Term(20 * std::sin(pi2 * d / ((w + h) / 5)) + 8 * std::sin(d * 0.02)));
    }
    // Blocks of even shade with sharp edges, as objects in a scene.
    blocksAcross_ = width / kBlockWidth + 1;
    // The extra block each way covers the remainder at the edge. At width 6000, 6000 / 97 + 1 is
    // 62 blocks, and the last column, 5999, falls in block 61.
    for (int i = 0; i < blocksAcross_ * (height / kBlockHeight + 1); ++i) {
      // The remainder 0 to 40 becomes a shade from -20 to 20.
      blocks_.push_back(std::int16_t(int(Next() % 41) - 20));
    }
  }

  // `rgb` must have room for three bytes per column, and `y` must lie within the height. Each call
  // moves the noise on, so asking for the same row again gives other grain.
  void Row(int y, std::uint8_t* rgb) {
    const std::int16_t* blocks =
        blocks_.data() + std::size_t(y / kBlockHeight) * std::size_t(blocksAcross_);
    for (int x = 0; x < width_; ++x) {
      const std::uint64_t n = Next();
      const int grain = int(n % 19) - 9;  // shared by the three channels, as sensor noise
      const int common =
          diagonal_[std::size_t(x) + std::size_t(y)] + blocks[x / kBlockWidth] + grain;
      for (int c = 0; c < 3; ++c) {
        // Each channel takes its own shift of the same random number, 8, 16 or 24 bits, for a
        // small colour noise of -3 to 3.
        const int chroma = int((n >> (8 + 8 * c)) % 7) - 3;
        const int value = col_[c][std::size_t(x)] + row_[c][std::size_t(y)] + common + chroma;
        // The sum can leave the range of a byte and would wrap to a false colour without the
        // clamp. Red at the top left has the terms 0 + 40 + 0, so block, grain and colour noise
        // put it between 8 and 72.
        rgb[3 * x + c] = std::uint8_t(std::clamp(value, 0, 255));
      }
    }
  }

  int height() const { return height_; }

 private:
  static constexpr int kBlockWidth = 97, kBlockHeight = 61;

  static std::int16_t Term(double value) { return std::int16_t(std::lround(value)); }
  // The state must never be 0, since shifts and exclusive ors would keep it there. The fixed start
  // gives the same sequence in every run, and the constructor uses its first numbers for the
  // blocks.
  std::uint64_t Next() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }

  int width_, height_;
  std::vector<std::int16_t> col_[3], row_[3], diagonal_, blocks_;
  int blocksAcross_ = 0;
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// libpng reports failure by a long jump back here; only plain data lives across it.
bool WritePngRows(png_structp png, png_infop info, std::FILE* file, PhotoRows& rows, int width,
                  std::uint8_t* row) {
  // setjmp returns 0 when called and another value when libpng jumps back, so it has to stand
  // before the first libpng call that can fail here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(rows.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < rows.height(); ++y) {
    rows.Row(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePng(const std::string& path, int width, int height) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  PhotoRows rows(width, height);
  std::vector<std::uint8_t> row(std::size_t(width) * 3);
  // `info` is null when either structure could not be made, so this one test covers both.
  const bool ok = info && WritePngRows(png, info, file.get(), rows, width, row.data());
  // Runs after success and failure alike, and accepts null pointers. The file closes later, when
  // `file` goes out of scope.
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool WriteJpegRows(jpeg_compress_struct* cinfo, JpegError* err, std::FILE* file, PhotoRows& rows,
                   int width, std::uint8_t* row) {
  // Has to precede jpeg_create_compress, which can already report an error; the caller therefore
  // installs the error handler first.
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_stdio_dest(cinfo, file);
  cinfo->image_width = JDIMENSION(width);
  cinfo->image_height = JDIMENSION(rows.height());
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they reset the quality, so
  // jpeg_set_quality must follow.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, 90, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  for (int y = 0; y < rows.height(); ++y) {
    rows.Row(y, row);
    // The library takes an array of row pointers; this is an array of one.
    JSAMPROW rowPointer = row;
    jpeg_write_scanlines(cinfo, &rowPointer, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

bool WriteJpeg(const std::string& path, int width, int height) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  // Zeroed so that jpeg_destroy_compress finds no memory manager, and does nothing, if creation
  // failed early.
  jpeg_compress_struct cinfo{};
  JpegError err{};
  UseJpegError(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
  PhotoRows rows(width, height);
  std::vector<std::uint8_t> row(std::size_t(width) * 3);
  const bool ok = WriteJpegRows(&cinfo, &err, file.get(), rows, width, row.data());
  jpeg_destroy_compress(&cinfo);
  return ok;
}

}  // namespace

std::string TestPicture::Describe() const {
  // Megabytes are millions of bytes. 41.2 MB for 6000 x 4000 is 8 x 41.2 / 24, or 13.7 bits a
  // pixel.
  return std::to_string(width) + " x " + std::to_string(height) +
         (format == Format::Png ? " PNG, " : " JPEG, ") + Fixed(double(fileBytes) / 1e6, 1) +
         " MB (" + Fixed(8.0 * double(fileBytes) / double(pixels()), 1) + " bits a pixel)";
}

const TestPicture* TestPictures::Get(Format format, int width, int height) {
  // Divides before the name is built, so names and map keys carry the real size: 6000 x 4000
  // becomes 600x400 when the divisor is 10. The sides must not be smaller than the divisor, or
  // they become 0.
  width /= divisor_, height /= divisor_;
  const bool png = format == Format::Png;
  const std::string name =
      std::to_string(width) + "x" + std::to_string(height) + (png ? ".png" : ".jpg");
  if (auto it = made_.find(name); it != made_.end()) return it->second.get();
  if (!dir_.isValid()) return nullptr;

  auto picture = std::make_unique<TestPicture>();
  picture->path = dir_.filePath(QString::fromStdString(name)).toStdString();
  picture->format = format;
  picture->width = width;
  picture->height = height;
  const double start = NowMs();
  const bool ok =
      png ? WritePng(picture->path, width, height) : WriteJpeg(picture->path, width, height);
  std::error_code error;
  // The writer has closed the file by now, so its size is final. With `error` passed, a missing
  // file is reported there instead of thrown.
  picture->fileBytes = std::filesystem::file_size(picture->path, error);
  // A failed picture does not enter the map, so the next call for it tries again.
  if (!ok || error) {
    Detail("could not write " + picture->path);
    return nullptr;
  }
  Detail("test picture " + picture->Describe() + ", written in " + Ms(NowMs() - start));
  // The map owns the picture through a pointer, so the address returned stays valid while more are
  // added, until this TestPictures is destroyed.
  return (made_[name] = std::move(picture)).get();
}

}  // namespace bench

// BMP and icon files through Qt's own readers, driven explicitly by format.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>

#include "imaging/bytes.h"
#include "imaging/decoders.h"
#include "imaging/density.h"
#include "imaging/prefault.h"

namespace imaging {
namespace {

// Qt refuses larger images itself; this keeps its limit in step with ours (in MiB).
constexpr int kAllocationLimitMib = int((kMaxPixels * 4) >> 20);

// Qt's readers may warn about a damaged file; a picture file must never print anything.
class QuietQt {
 public:
  QuietQt()
      : previous_(
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }
  QuietQt(const QuietQt&) = delete;
  QuietQt& operator=(const QuietQt&) = delete;

 private:
  QtMessageHandler previous_;
};

std::optional<Picture> ToPicture(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  const bool alpha = image.hasAlphaChannel();
  const QImage converted =
      image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (converted.isNull()) return std::nullopt;
  std::optional<Picture> picture = AllocatePicture(converted.width(), converted.height(), alpha);
  if (!picture) return std::nullopt;
  const Prefault prefault(*picture);
  for (int y = 0; y < picture->height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(converted.constScanLine(y));
    std::copy(line, line + picture->width, picture->row(y));
  }
  return picture;
}

// Qt's reader for one format over the file's bytes, which a buffer device wraps without
// copying them; Qt stays quiet while it lives.
class Reader {
 public:
  Reader(Bytes file, const char* format)
      : data_(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                      qsizetype(file.size()))),
        buffer_(&data_),
        reader_(&buffer_, format) {
    buffer_.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(kAllocationLimitMib);
    reader_.setAutoTransform(false);
  }
  QImageReader* operator->() { return &reader_; }

 private:
  QuietQt quiet_;
  QByteArray data_;
  QBuffer buffer_;
  QImageReader reader_;
};

// Qt's icon reader hands an image that begins with the PNG signature to its PNG reader,
// which lets libpng print its errors. Such an entry is decoded by the quiet PNG decoder
// instead: its bytes, or an empty span when they do not fit in the file (Qt gives no image
// then). Nothing when entry `index` holds no PNG image.
std::optional<Bytes> PngEntry(Bytes file, int index) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
  constexpr std::size_t kDirectorySize = 6, kEntrySize = 16;
  const std::size_t entry = kDirectorySize + std::size_t(index) * kEntrySize;
  if (entry + kEntrySize > file.size()) return std::nullopt;
  const std::size_t size = LittleEndian32(&file[entry + 8]);
  const std::size_t offset = LittleEndian32(&file[entry + 12]);
  if (offset > file.size() || file.size() - offset < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), file.data() + offset)) {
    return std::nullopt;
  }
  return size <= file.size() - offset ? file.subspan(offset, size) : Bytes{};
}

}  // namespace

DecodeResult DecodeBmp(Bytes file) {
  Reader reader(file, "bmp");
  // Qt leaves pixels that the file does not reach (a short file, an early end of an RLE
  // picture) as they were; reading into a cleared image of the right size and format makes
  // them 0 instead of whatever the memory held.
  const QSize size = reader->size();
  const QImage::Format format = reader->imageFormat();
  // Run-length data codes at most 255 pixels in two bytes; without the density check a
  // 60-byte header would have the reader allocate and clear a gigabyte for a black picture.
  const std::uint64_t pixels = std::uint64_t(size.width()) * std::uint64_t(size.height());
  if (!size.isValid() || format == QImage::Format_Invalid || pixels > kMaxPixels ||
      !PlausibleDensity(pixels, file.size())) {
    return Damaged();
  }
  QImage image(size, format);
  if (image.isNull()) return Damaged();
  image.fill(0);
  if (!reader->read(&image)) return Damaged();
  std::optional<Picture> picture = ToPicture(image);
  return picture ? Decoded(std::move(*picture)) : Damaged();
}

DecodeResult DecodeIcon(Bytes file) {
  Reader reader(file, "ico");
  if (!reader->canRead()) return NotRecognised();
  // An icon holds several images; the largest one is the picture.
  std::optional<Picture> best;
  const auto keep = [&best](std::optional<Picture> picture) {
    if (picture && (!best || std::uint64_t(picture->width) * std::uint64_t(picture->height) >
                                 std::uint64_t(best->width) * std::uint64_t(best->height))) {
      best = std::move(picture);
    }
  };
  const int count = std::max(reader->imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader->jumpToImage(i)) break;
    if (const std::optional<Bytes> png = PngEntry(file, i)) {
      keep(DecodePng(*png).picture);
    } else {
      keep(ToPicture(reader->read()));
    }
  }
  // The icon reader accepts a file only when it can read an image from it.
  return best ? Decoded(std::move(*best)) : NotRecognised();
}

}  // namespace imaging

// BMP and icon files through Qt's own readers, driven explicitly by format.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "imaging/decoders.h"

namespace imaging {
namespace {

// Qt refuses larger images itself; this keeps its limit in step with ours (in MiB).
constexpr int kAllocationLimitMib = int((kMaxPixels * 4) >> 20);

// Qt's readers may warn about a damaged file; a picture file must never print anything.
class QuietQt {
 public:
  QuietQt() : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                  const QString&) {})) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }
  QuietQt(const QuietQt&) = delete;
  QuietQt& operator=(const QuietQt&) = delete;

 private:
  QtMessageHandler previous_;
};

void PrepareReader(QImageReader& reader) {
  QImageReader::setAllocationLimit(kAllocationLimitMib);
  reader.setAutoTransform(false);
}

std::optional<Picture> ToPicture(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  const bool alpha = image.hasAlphaChannel();
  const QImage converted =
      image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (converted.isNull()) return std::nullopt;
  std::optional<Picture> picture = AllocatePicture(converted.width(), converted.height(), alpha);
  if (!picture) return std::nullopt;
  for (int y = 0; y < picture->height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(converted.constScanLine(y));
    std::copy(line, line + picture->width, picture->row(y));
  }
  return picture;
}

// Qt reads from a device; this one wraps the mapped bytes without copying them.
QByteArray Wrap(Bytes file) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                 qsizetype(file.size()));
}

}  // namespace

DecodeResult DecodeBmp(Bytes file) {
  QuietQt quiet;
  QByteArray data = Wrap(file);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  PrepareReader(reader);
  // Qt leaves pixels that the file does not reach (a short file, an early end of an RLE
  // picture) as they were; reading into a cleared image of the right size and format makes
  // them 0 instead of whatever the memory held.
  const QSize size = reader.size();
  const QImage::Format format = reader.imageFormat();
  if (!size.isValid() || format == QImage::Format_Invalid ||
      quint64(size.width()) * quint64(size.height()) > kMaxPixels) {
    return Damaged();
  }
  QImage image(size, format);
  if (image.isNull()) return Damaged();
  image.fill(0);
  if (!reader.read(&image)) return Damaged();
  std::optional<Picture> picture = ToPicture(image);
  return picture ? Decoded(std::move(*picture)) : Damaged();
}

DecodeResult DecodeIcon(Bytes file) {
  QuietQt quiet;
  QByteArray data = Wrap(file);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  PrepareReader(reader);
  if (!reader.canRead()) return NotRecognised();
  // An icon holds several images; the largest one is the picture.
  QImage best;
  const int count = std::max(reader.imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    if (best.isNull() || qint64(image.width()) * image.height() >
                             qint64(best.width()) * best.height()) {
      best = std::move(image);
    }
  }
  std::optional<Picture> picture = ToPicture(best);
  // The icon reader accepts a file only when it can read an image from it.
  return picture ? Decoded(std::move(*picture)) : NotRecognised();
}

}  // namespace imaging

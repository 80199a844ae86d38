// BMP and icon files through Qt's own readers, driven explicitly by format.
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>

#include "imaging/bytes.h"
#include "imaging/decoders.h"
#include "imaging/density.h"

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

DecodeResult ToPicture(const QImage& image) {
  if (image.isNull()) return Damaged();
  const bool alpha = image.hasAlphaChannel();
  const QImage converted =
      image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (converted.isNull()) return OutOfMemory();
  std::optional<Picture> picture = AllocatePicture(converted.width(), converted.height(), alpha);
  if (!picture) return NotAllocated(converted.width(), converted.height());
  for (int y = 0; y < picture->height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(converted.constScanLine(y));
    std::copy(line, line + picture->width, picture->row(y));
  }
  return Decoded(std::move(*picture));
}

// The file as a Qt device, read where the reader asks. Unbuffered: the input holds a block.
class InputDevice : public QIODevice {
 public:
  explicit InputDevice(const Input& file) : file_(file) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return qint64(file_.size()); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (maxSize <= 0 || pos() < 0) return 0;
    return qint64(file_.Read(std::uint64_t(pos()), data, std::size_t(maxSize)));
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Input file_;
};

// Qt's reader for one format over the file; Qt stays quiet while it lives.
class Reader {
 public:
  Reader(const Input& file, const char* format) : device_(file), reader_(&device_, format) {
    QImageReader::setAllocationLimit(kAllocationLimitMib);
    reader_.setAutoTransform(false);
  }
  QImageReader* operator->() { return &reader_; }

 private:
  QuietQt quiet_;
  InputDevice device_;
  QImageReader reader_;
};

// Qt's icon reader hands an image that begins with the PNG signature to its PNG reader,
// which lets libpng print its errors. Such an entry is decoded by the quiet PNG decoder
// instead: its bytes, or none when they do not fit in the file (Qt gives no image then).
// Nothing when entry `index` holds no PNG image.
std::optional<Input> PngEntry(const Input& file, int index) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
  constexpr std::size_t kDirectorySize = 6, kEntrySize = 16;
  const std::uint64_t entry = kDirectorySize + std::uint64_t(index) * kEntrySize;
  const Bytes bytes = file.Get(entry, kEntrySize);
  if (bytes.size() < kEntrySize) return std::nullopt;
  const std::uint64_t size = LittleEndian32(&bytes[8]);
  const std::uint64_t offset = LittleEndian32(&bytes[12]);
  const Bytes signature = file.Get(offset, kSignature.size());
  if (signature.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), signature.begin())) {
    return std::nullopt;
  }
  return file.Part(offset, size <= file.size() - offset ? size : 0);
}

}  // namespace

DecodeResult DecodeBmp(const Input& file) {
  const Bytes start = file.Get(0, 2);
  if (start.size() < 2 || start[0] != 'B' || start[1] != 'M') return NotRecognised();
  Reader reader(file, "bmp");
  // Qt leaves pixels that the file does not reach (a short file, an early end of an RLE
  // picture) as they were; reading into a cleared image of the right size and format makes
  // them 0 instead of whatever the memory held.
  const QSize size = reader->size();
  const QImage::Format format = reader->imageFormat();
  if (!size.isValid() || format == QImage::Format_Invalid) return Damaged();
  // Run-length data codes at most 255 pixels in two bytes; without the density check a
  // 60-byte header would have the reader allocate and clear a gigabyte for a black picture.
  const std::optional<PictureSize> checked = CheckedSize(size.width(), size.height());
  if (!checked) return Refused(SizeRefusal(size.width(), size.height()));
  if (!file.Holds(MinimumFileBytes(checked->pixels))) return OverLimit();
  QImage image(size, format);
  if (image.isNull()) return OutOfMemory();
  image.fill(0);
  if (!reader->read(&image)) return Damaged();
  return ToPicture(image);
}

DecodeResult DecodeIcon(const Input& file) {
  Reader reader(file, "ico");
  if (!reader->canRead()) return NotRecognised();
  // An icon holds several images; the largest one is the picture. The icon reader accepts a
  // file only when it can read an image from it, so without one the file is not recognised,
  // unless an image was refused for a limit or for memory.
  DecodeResult best = NotRecognised();
  const auto keep = [&best](DecodeResult image) {
    const auto area = [](const Picture& p) {
      return std::uint64_t(p.width) * std::uint64_t(p.height);
    };
    if (image.picture) {
      if (!best.picture || area(*image.picture) > area(*best.picture)) best = std::move(image);
    } else if (!best.picture &&
               (image.refusal == Refusal::kOverLimit || image.refusal == Refusal::kOutOfMemory)) {
      best.refusal = image.refusal;
    }
  };
  const int count = std::max(reader->imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader->jumpToImage(i)) break;
    const std::optional<Input> png = PngEntry(file, i);
    keep(png ? DecodePng(*png) : ToPicture(reader->read()));
  }
  return best;
}

}  // namespace imaging

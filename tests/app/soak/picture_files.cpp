/*
 * Encodes a QImage into file bytes and writes such bytes to disk. TGA and uncompressed TIFF are
 * assembled here byte by byte, low byte first, and the other formats go through Qt's image
 * writers. Lossless tells callers which results can be compared pixel by pixel after decoding.
 */
#include "tests/app/soak/picture_files.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <cstdint>

namespace soak {
namespace {

void PutLE16(QByteArray& out, int v) {
  out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void PutLE32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// True-colour TGA, 24 bits, top row first; type 10 packs runs of equal pixels.
QByteArray EncodeTga(const QImage& image, bool rle) {
  QByteArray out(18, '\0');
  out[2] = char(rle ? 10 : 2);
  out[12] = char(image.width() & 0xFF), out[13] = char(image.width() >> 8);
  out[14] = char(image.height() & 0xFF), out[15] = char(image.height() >> 8);
  // Bit 0x20 marks the top row as first; without it a reader would show the picture upside down.
  out[16] = 24, out[17] = 0x20;
  const auto put = [&out](QRgb p) {
    out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
  };
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!rle) {
      for (int x = 0; x < image.width(); ++x) put(row[x]);
      continue;
    }
    for (int x = 0; x < image.width();) {  // packets stay within a row
      // The count byte has 7 bits for length - 1, hence the limit of 128: 130 equal pixels become
      // runs of 128 and 2.
      int run = 1;
      while (x + run < image.width() && run < 128 && row[x + run] == row[x]) ++run;
      if (run > 1) {
        out.append(char(0x80 | (run - 1)));
        put(row[x]);
        x += run;
        continue;
      }
      // Stops before a pixel equal to its predecessor. A B B B gives a raw packet A B, then a run
      // of the two remaining B.
      int raw = 1;
      while (x + raw < image.width() && raw < 128 && row[x + raw] != row[x + raw - 1]) ++raw;
      out.append(char(raw - 1));
      for (int i = 0; i < raw; ++i) put(row[x + i]);
      x += raw;
    }
  }
  return out;
}

// Baseline TIFF: RGB, 8 bits a sample, one uncompressed strip.
QByteArray EncodeTiff(const QImage& image) {
  const std::uint32_t w = image.width(), h = image.height();
  struct Entry {
    int tag, type;
    std::uint32_t count, value;
  };
  const int entries = 10;
  // With 10 entries the directory takes 126 bytes, so the sample sizes lie at 134 and the pixels
  // at 140. The appends below must keep this order and these lengths.
  const std::uint32_t ifdSize = 2 + entries * 12 + 4, bpsAt = 8 + ifdSize, dataAt = bpsAt + 6;
  // TIFF wants the entries in ascending tag order.
  const Entry ifd[entries] = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, bpsAt},
                              {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, dataAt},
                              {277, 3, 1, 3}, {278, 4, 1, h}, {279, 4, 1, w * h * 3},
                              {284, 3, 1, 1}};
  QByteArray out("II*\0", 4);
  PutLE32(out, 8);
  PutLE16(out, entries);
  for (const Entry& e : ifd) {
    PutLE16(out, e.tag);
    PutLE16(out, e.type);
    PutLE32(out, e.count);
    // A single 16-bit value fills the first half of the 4-byte field and is padded after it. Three
    // of them don't fit, so that entry holds an offset.
    if (e.type == 3 && e.count == 1) {
      PutLE16(out, int(e.value));
      PutLE16(out, 0);
    } else {
      PutLE32(out, e.value);
    }
  }
  // A zero offset to the next directory marks this one as the last.
  PutLE32(out, 0);
  for (int i = 0; i < 3; ++i) PutLE16(out, 8);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      out.append(char(qRed(row[x]))).append(char(qGreen(row[x]))).append(char(qBlue(row[x])));
  }
  return out;
}

}  // namespace

QByteArray Encode(const QImage& image, Format format) {
  switch (format) {
    case Format::kTga:
      return EncodeTga(image, false);
    case Format::kTgaRle:
      return EncodeTga(image, true);
    case Format::kTiff:
      return EncodeTiff(image);
    default:
      break;
  }
  // Qt's own writers, for the formats before kTga.
  static const char* const kQtFormats[] = {"BMP", "PNG", "JPG", "ICO"};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The enum value is the index, so kQtFormats must keep the order of the first four formats.
  image.save(&buffer, kQtFormats[int(format)]);
  return bytes;
}

bool Lossless(Format format) {
  return format != Format::kJpeg && format != Format::kIco;
}

void WriteFile(const QString& path, const QByteArray& bytes, bool atomic) {
  if (atomic) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Until commit renames the new file, the old content stays at path; without it the new bytes
    // would be discarded.
    file.commit();
  } else {
    QFile file(path);
    // Truncating keeps the tail of a longer old file from surviving. The file closes at the end of
    // the block, so the bytes can be read back once the function returns.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
  }
}

}  // namespace soak

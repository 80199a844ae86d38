// TGA, true-colour pictures only: uncompressed (type 2) or run-length encoded (type 10),
// 15/16, 24 or 32 bits per pixel.
#include <algorithm>

#include "imaging/bytes.h"
#include "imaging/decoders.h"

namespace imaging {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kTrueColourRle = 10;
constexpr int kMaxRun = 128;  // pixels in one RLE packet

struct Header {
  std::uint8_t idLength;
  std::uint8_t mapType;
  std::uint8_t imageType;
  std::uint16_t mapLength;
  std::uint8_t mapEntryBits;
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t pixelBits;
  std::uint8_t descriptor;
};

// Needs 18 readable bytes. Fields are picked out by offset because the map length starts at the
// odd offset 5, which a plain struct overlay would misplace.
Header ReadHeader(const std::uint8_t* p) {
  return {.idLength = p[0],
          .mapType = p[1],
          .imageType = p[2],
          .mapLength = LittleEndian16(p + 5),
          .mapEntryBits = p[7],
          .width = LittleEndian16(p + 12),
          .height = LittleEndian16(p + 14),
          .pixelBits = p[16],
          .descriptor = p[17]};
}

// Stored pixels to 0xAARRGGBB: 16 bits are a little-endian A1R5G5B5 word (its alpha bit
// unused), wider ones the bytes B, G, R and perhaps A.
std::uint32_t Pixel16(const std::uint8_t* p) {
  const std::uint32_t v = LittleEndian16(p);
  // Repeats the top bits in the low ones so that 5 bits span the full 8-bit range: 31 becomes 248
  // | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
  const auto expand = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
  return Rgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
}
std::uint32_t Pixel24(const std::uint8_t* p) {
  return Rgb(p[2], p[1], p[0]);
}
std::uint32_t Pixel32(const std::uint8_t* p) {
  return Argb(p[3], p[2], p[1], p[0]);
}
// For 32-bit files whose descriptor declares no alpha bits: the fourth byte is ignored, since
// taking it as alpha could make the picture transparent.
std::uint32_t Pixel32Opaque(const std::uint8_t* p) {
  return Rgb(p[2], p[1], p[0]);
}

// Places pixels in file order: rows bottom-up unless the descriptor says top-down,
// columns left to right unless it says right to left.
class PixelSink {
 public:
  PixelSink(Picture* picture, bool topDown, bool rightToLeft)
      : picture_(picture), topDown_(topDown), rightToLeft_(rightToLeft) {
    StartRow();
  }

  std::size_t remaining() const { return remaining_; }

  // The caller keeps count <= remaining().
  void Put(std::uint32_t pixel, std::size_t count) {
    // Taken off once for the whole run; the loop then splits it at row ends. With width 10 and
    // column 7, a run of 5 puts 3 pixels in this row and 2 in the next.
    remaining_ -= count;
    while (count > 0) {
      const std::size_t n = std::min(count, std::size_t(picture_->width - column_));
      // column_ counts in file order, so a right-to-left run ends where a left-to-right one would
      // begin, mirrored: width 10, column 2 and n 3 fill x = 5 to 7.
      std::uint32_t* out = row_ + (rightToLeft_ ? picture_->width - column_ - int(n) : column_);
      std::fill(out, out + n, pixel);
      Advance(n);
      count -= n;
    }
  }

  template <typename Convert>
  void PutRaw(const std::uint8_t* data, std::size_t count, std::size_t stride, Convert convert) {
    remaining_ -= count;
    while (count > 0) {
      const std::size_t n = std::min(count, std::size_t(picture_->width - column_));
      // Unlike a run of one colour, these pixels differ, so a right-to-left row has to be written
      // backwards from its mirrored column.
      if (rightToLeft_) {
        std::uint32_t* out = row_ + (picture_->width - 1 - column_);
        for (std::size_t i = 0; i < n; ++i, data += stride) *out-- = convert(data);
      } else {
        std::uint32_t* out = row_ + column_;
        for (std::size_t i = 0; i < n; ++i, data += stride) *out++ = convert(data);
      }
      Advance(n);
      count -= n;
    }
  }

 private:
  void StartRow() {
    // After the last row there is no next one to point at; row_ then keeps its old value, and
    // remaining() being 0 stops the readers from writing again.
    if (fileRow_ < picture_->height) {
      row_ = picture_->row(topDown_ ? fileRow_ : picture_->height - 1 - fileRow_);
    }
    column_ = 0;
  }
  void Advance(std::size_t n) {
    column_ += int(n);
    // Equality is enough, because both callers cap n at what is left of the row.
    if (column_ == picture_->width) {
      ++fileRow_;
      StartRow();
    }
  }

  Picture* picture_;
  bool topDown_;
  bool rightToLeft_;
  // Computed from picture_, so it must stay declared after it: members are initialised in
  // declaration order.
  std::size_t remaining_ = std::size_t(picture_->width) * std::size_t(picture_->height);
  int fileRow_ = 0;
  int column_ = 0;
  std::uint32_t* row_ = nullptr;
};

// Pixels stored as they are, read in pieces of whole pixels.
template <typename Convert>
bool ReadRaw(const Input& data, std::size_t bytesPerPixel, PixelSink& sink, Convert convert) {
  // Rounded down to whole pixels, so that no pixel is split between two reads.
  const std::size_t piece = kMaxGetBytes / bytesPerPixel;
  for (std::uint64_t position = 0; sink.remaining() > 0;) {
    const std::size_t count = std::min(piece, sink.remaining());
    const Bytes bytes = data.Get(position, count * bytesPerPixel);
    if (bytes.size() < count * bytesPerPixel) return false;
    sink.PutRaw(bytes.data(), count, bytesPerPixel, convert);
    position += bytes.size();
  }
  return true;
}

// Each packet is a head byte and its pixels. The low seven bits hold the count less one, and the
// high bit marks a run: 0x83 repeats one stored pixel 4 times, 0x03 is followed by 4 separate
// pixels.
template <typename Convert>
bool ReadRle(const Input& data, std::size_t bytesPerPixel, PixelSink& sink, Convert convert) {
  std::uint64_t position = 0;
  while (sink.remaining() > 0) {
    const Bytes head = data.Get(position++, 1);
    if (head.empty()) return false;
    const std::uint8_t packet = head[0];
    const std::size_t count = (packet & 0x7F) + 1u;
    // A packet may run on into the next row but not past the picture's end. This must come before
    // Put or PutRaw, where the unsigned remaining_ would wrap around.
    if (count > sink.remaining()) return false;
    const std::size_t bytes = (packet & 0x80) ? bytesPerPixel : count * bytesPerPixel;
    const Bytes body = data.Get(position, bytes);
    if (body.size() < bytes) return false;
    if (packet & 0x80) {
      sink.Put(convert(body.data()), count);
    } else {
      sink.PutRaw(body.data(), count, bytesPerPixel, convert);
    }
    position += bytes;
  }
  return true;
}

template <typename Convert>
bool ReadPixels(const Input& data, bool rle, std::size_t bytesPerPixel, PixelSink& sink,
                Convert convert) {
  return rle ? ReadRle(data, bytesPerPixel, sink, convert)
             : ReadRaw(data, bytesPerPixel, sink, convert);
}

}  // namespace

// The format has no signature at its start, so the image type byte alone decides whether the file
// is taken for a TGA. Up to that check a mismatch is NotRecognised; after it, bad contents are
// Damaged.
DecodeResult DecodeTga(const Input& file) {
  const Bytes head = file.Get(0, kHeaderSize);
  if (head.size() < kHeaderSize) return NotRecognised();
  const Header header = ReadHeader(head.data());
  if (header.imageType != kTrueColour && header.imageType != kTrueColourRle) {
    return NotRecognised();
  }
  const bool rle = header.imageType == kTrueColourRle;

  std::size_t bytesPerPixel = 0;
  switch (header.pixelBits) {
    case 15:
    case 16:
      bytesPerPixel = 2;
      break;
    case 24:
      bytesPerPixel = 3;
      break;
    case 32:
      bytesPerPixel = 4;
      break;
    default:
      return Damaged();
  }
  if (header.mapType > 1) return Damaged();

  // The ID field and any colour map (unused by true-colour pixels) come before the pixels.
  std::size_t skip = header.idLength;
  // Entry sizes round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
  if (header.mapType == 1)
    skip += std::size_t(header.mapLength) * ((header.mapEntryBits + 7u) / 8u);
  // The subtraction cannot wrap, as a full header has already been read.
  if (skip > file.size() - kHeaderSize) return Damaged();
  const Input data = file.Part(kHeaderSize + skip, file.size());

  const std::optional<PictureSize> size = CheckedSize(header.width, header.height);
  if (!size) return Refused(SizeRefusal(header.width, header.height));
  // Enough data for every pixel before allocating: stored as is, or in the fewest packets.
  const std::size_t pixels = std::size_t(size->pixels);
  // For 1000 pixels of 24 bits this is 3000 bytes raw, or 8 packets of 1 + 3 bytes = 32 as runs.
  // It is only a lower bound, so the readers still check every read.
  const std::size_t minimum =
      rle ? (pixels + kMaxRun - 1) / kMaxRun * (1 + bytesPerPixel) : pixels * bytesPerPixel;
  if (minimum > data.size()) return Damaged();

  // The low four descriptor bits give the number of alpha bits per pixel.
  const bool alpha = header.pixelBits == 32 && (header.descriptor & 0x0F) != 0;
  std::optional<Picture> picture = AllocatePicture(header.width, header.height, alpha);
  if (!picture) return NotAllocated(header.width, header.height);

  // A descriptor of 0x28, for example, means rows top-down, columns left to right, and 8 alpha
  // bits.
  PixelSink sink(&*picture, (header.descriptor & 0x20) != 0, (header.descriptor & 0x10) != 0);
  bool ok = false;
  switch (header.pixelBits) {
    case 15:
    case 16:
      ok = ReadPixels(data, rle, bytesPerPixel, sink, Pixel16);
      break;
    case 24:
      ok = ReadPixels(data, rle, bytesPerPixel, sink, Pixel24);
      break;
    case 32:
      ok = ReadPixels(data, rle, bytesPerPixel, sink, alpha ? Pixel32 : Pixel32Opaque);
      break;
  }
  // Data that ends early discards the whole picture, including the rows already filled.
  if (!ok) return Damaged();
  return Decoded(std::move(*picture));
}

}  // namespace imaging

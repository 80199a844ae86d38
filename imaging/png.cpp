// PNG through libpng: every file comes out as 8-bit 0xAARRGGBB, written by libpng straight
// into the picture's rows.
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>

#include "imaging/bytes.h"
#include "imaging/decoders.h"

namespace imaging {
namespace {

constexpr std::size_t kSignatureSize = 8;
// Wider rows than this are refused before libpng sizes its row buffers.
constexpr png_uint_32 kMaxWidth = 1u << 20;
// Deflate turns one byte into at most 1032 (a 258-byte match in two one-bit codes).
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The file as libpng reads it; before the pixel data, as far as `budget` allows.
struct Source {
  const Input* file;
  std::uint64_t position;  // of the first byte not yet read
  std::uint64_t budget;    // bytes that may still be read
  bool overBudget = false;
};

void ReadFromSource(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  source->overBudget = length > source->budget;
  if (source->overBudget || source->file->Read(source->position, out, length) != length) {
    png_error(png, "unexpected end of file");
  }
  source->position += length;
  source->budget -= length;
}

// Whether the compressed pixel data could inflate to the rows the header claims. The IDAT
// chunks follow each other from `firstIdat`, the chunk libpng has just come to; they are
// walked only until they hold enough.
bool PlausibleSize(png_structp png, png_infop info, const Input& file, std::uint64_t firstIdat) {
  const std::uint64_t bits = std::uint64_t(png_get_channels(png, info)) *
                             png_get_bit_depth(png, info) * png_get_image_width(png, info);
  // Within the limits checked before: below 2^23 bytes a row, 2^28 rows.
  const std::uint64_t minimum = bits / 8 * png_get_image_height(png, info);
  const std::uint64_t needed = minimum / kMaxInflateRatio;
  std::uint64_t total = 8;
  for (std::uint64_t position = firstIdat; total < needed;) {
    const Bytes header = file.Get(position, 8);
    if (header.size() < 8 || std::memcmp(header.data() + 4, "IDAT", 4) != 0) return false;
    const std::uint64_t length = BigEndian32(header.data());
    // A chunk that the file's end cuts short counts with the bytes it has.
    if (!file.Holds(position + 8 + length + 4)) {
      total += std::min(length, file.size() - position - 8);
      break;
    }
    total += length;
    position += length + 12;
  }
  return total >= needed;
}

[[noreturn]] void OnError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The two calls that may fail. libpng reports failure by longjmp-ing back to the setjmp
// below; nothing on these frames needs cleaning up when it does.
bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// Rows are read straight into the picture, which libpng asks for in the pixel layout; each
// Adam7 pass of an interlaced file fills in its own pixels of rows the earlier passes started.
bool ReadPixels(png_structp png, png_infop info, Picture* picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(picture->width) * 4) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture->height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(picture->row(y)), nullptr);
    }
  }
  return true;
}

// Asks libpng for 8-bit R, G, B samples, and A where the file has transparency.
void RequestSamples(png_structp png) {
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
}

// And then for the byte order that makes each pixel one native 0xAARRGGBB word, with opaque
// alpha added where the file has none.
void RequestArgb(png_structp png) {
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);  // B, G, R, A
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_swap_alpha(png);  // A, R, G, B
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
}

}  // namespace

DecodeResult DecodePng(const Input& file) {
  const Bytes signature = file.Get(0, kSignatureSize);
  if (signature.size() < kSignatureSize || png_sig_cmp(signature.data(), 0, kSignatureSize) != 0) {
    return NotRecognised();
  }
  ReadStruct read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!read.png) return OutOfMemory();
  read.info = png_create_info_struct(read.png);
  if (!read.info) return OutOfMemory();

  Source source{&file, kSignatureSize, kMaxHeaderBytes};
  png_set_read_fn(read.png, &source, ReadFromSource);
  png_set_sig_bytes(read.png, int(kSignatureSize));
  // The sizes are checked below, and the budget bounds every chunk before the pixel data:
  // libpng's own bounds would refuse the same files without telling why.
  png_set_user_limits(read.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(read.png, 0);
  // Damage that libpng calls benign (it could read on) ends the reading like any error;
  // what it merely warns about, such as a bad CRC on a skipped chunk, does not.
  png_set_benign_errors(read.png, 0);
  // Only the pixels matter: every ancillary chunk but tRNS is skipped unread, which also
  // keeps gamma and colour profiles out of the picture.
  png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  if (!ReadHeader(read.png, read.info)) return source.overBudget ? OverLimit() : NotRecognised();

  const png_uint_32 width = png_get_image_width(read.png, read.info);
  const png_uint_32 height = png_get_image_height(read.png, read.info);
  if (width > kMaxWidth) return OverLimit();
  if (const Refusal size = SizeRefusal(width, height); size != Refusal::kNone) return Refused(size);
  const bool alpha = (png_get_color_type(read.png, read.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(read.png, read.info, PNG_INFO_tRNS) != 0;
  // libpng stops right after the header of the first IDAT chunk.
  if (!PlausibleSize(read.png, read.info, file, source.position - 8)) return Damaged();
  source.budget = UINT64_MAX;
  std::optional<Picture> picture = AllocatePicture(width, height, alpha);
  if (!picture) return NotAllocated(width, height);

  RequestSamples(read.png);
  RequestArgb(read.png);
  if (!ReadPixels(read.png, read.info, &*picture)) return Damaged();
  return Decoded(std::move(*picture));
}

}  // namespace imaging

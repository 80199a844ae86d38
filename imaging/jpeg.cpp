// JPEG through libjpeg's classic interface, decoding straight into the picture rows.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <bit>
#include <memory>

#include "imaging/decoders.h"
#include "imaging/density.h"

namespace imaging {
namespace {

// More scans than any real progressive file has; each scan may revisit the whole picture,
// so a file with thousands of tiny scans would otherwise cost minutes.
constexpr long kMaxScans = 500;
// libjpeg's own buffers (whole-image coefficients of multi-scan files) never outgrow
// the largest picture we accept.
constexpr long kMaxLibraryMemory = long(kMaxPixels * 4);
// Past the header, libjpeg is handed no more than this many bytes a pixel: far more than any
// real file takes, while a short picture followed by gigabytes without a marker, which
// libjpeg would scan to the end for one, is turned down early.
constexpr std::uint64_t kMaxBytesPerPixel = 64;

// Four bytes a pixel that land in memory as one 0xAARRGGBB word, alpha set to 0xFF.
constexpr J_COLOR_SPACE kArgbWords =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  Refusal refusal = Refusal::kDamaged;  // why the decoding stopped
};

[[noreturn]] void Stop(j_common_ptr cinfo, Refusal refusal) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->refusal = refusal;
  std::longjmp(err->jump, 1);
}

// libjpeg's errors are damage, but for memory and its own bounds.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  switch (cinfo->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
      Stop(cinfo, Refusal::kOutOfMemory);
    case JERR_NO_BACKING_STORE:  // more working memory than kMaxLibraryMemory
    case JERR_IMAGE_TOO_BIG:
      Stop(cinfo, Refusal::kOverLimit);
    default:
      Stop(cinfo, Refusal::kDamaged);
  }
}

// Data that ran out is damage, not something to paper over with grey: otherwise a few
// bytes that declare a huge picture would have libjpeg fill all of it. Other warnings
// (a corrupt Huffman code, a lost restart marker) leave a picture worth keeping.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) {
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) Stop(cinfo, Refusal::kDamaged);
    cinfo->err->num_warnings++;
  }
}

void OutputMessage(j_common_ptr) {}

void CheckScanCount(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    Stop(cinfo, Refusal::kOverLimit);
  }
}

// The file handed to libjpeg a block at a time, as far as `budget` allows.
struct Source {
  jpeg_source_mgr pub;
  const Input* file;
  std::uint64_t position;  // of the first byte not yet handed over
  std::uint64_t budget;    // bytes that may still be handed over
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
  auto* source = reinterpret_cast<Source*>(cinfo->src);
  if (source->budget == 0) Stop(reinterpret_cast<j_common_ptr>(cinfo), Refusal::kOverLimit);
  Bytes next = source->file->Next(source->position);
  if (next.size() > source->budget) next = next.first(std::size_t(source->budget));
  if (next.empty()) {
    // As libjpeg's own sources do: a warning, which ends the decoding here, and an end marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->pub.next_input_byte = kEndOfImage;
    source->pub.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  source->pub.next_input_byte = next.data();
  source->pub.bytes_in_buffer = next.size();
  source->position += next.size();
  source->budget -= next.size();
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* source = reinterpret_cast<Source*>(cinfo->src);
  if (count <= 0) return;
  if (std::size_t(count) <= source->pub.bytes_in_buffer) {
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= std::size_t(count);
    return;
  }
  // Skipped bytes are not read.
  source->position += std::uint64_t(count) - source->pub.bytes_in_buffer;
  source->pub.bytes_in_buffer = 0;
}

struct Decompressor {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
  Source source;
};

struct DecompressorDeleter {
  void operator()(Decompressor* d) const {
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
  }
};

// The two steps that can fail inside libjpeg. Each holds its own setjmp with nothing but
// plain C data alive across it, so the long jump skips no destructor.

bool ReadHeader(Decompressor* d) {
  if (setjmp(d->err.jump)) return false;
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  d->progress.progress_monitor = CheckScanCount;
  d->cinfo.progress = &d->progress;
  d->cinfo.src = &d->source.pub;
  if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
  d->cinfo.out_color_space = cmyk ? JCS_CMYK : kArgbWords;
  jpeg_calc_output_dimensions(&d->cinfo);
  return true;
}

bool ReadRows(Decompressor* d, std::uint32_t* pixels, JDIMENSION width, JDIMENSION height) {
  if (setjmp(d->err.jump)) return false;
  jpeg_start_decompress(&d->cinfo);
  // The output size cannot change after the header, but the rows below rely on it.
  if (d->cinfo.output_width != width || d->cinfo.output_height != height ||
      d->cinfo.output_components != 4) {
    return false;
  }
  JSAMPROW rows[16];
  while (d->cinfo.output_scanline < height) {
    const JDIMENSION first = d->cinfo.output_scanline;
    JDIMENSION count = height - first < 16 ? height - first : 16;
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + std::size_t(first + i) * width);
    }
    jpeg_read_scanlines(&d->cinfo, rows, count);
  }
  jpeg_finish_decompress(&d->cinfo);
  return true;
}

// CMYK rows arrive as four bytes C, M, Y, K a pixel, in the very words the picture keeps.
// CMYK JPEG data is stored inverted (255 is no ink), as Adobe's programs write it. Files
// without Adobe's marker are read the same way, as common readers do: a writer that
// stores plain ink amounts is too rare to guess at.
void CmykToArgb(Picture& picture) {
  const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
  auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.pixels.get());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t c = bytes[4 * i], m = bytes[4 * i + 1], y = bytes[4 * i + 2],
                        k = bytes[4 * i + 3];
    picture.pixels[i] = Rgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
  }
}

}  // namespace

DecodeResult DecodeJpeg(const Input& file) {
  const Bytes start = file.Get(0, 2);
  if (start.size() < 2 || start[0] != 0xFF || start[1] != 0xD8) return NotRecognised();

  // Value-initialised, so destroying it is safe even when creating it failed.
  std::unique_ptr<Decompressor, DecompressorDeleter> d(new Decompressor{});
  d->cinfo.err = jpeg_std_error(&d->err.pub);
  d->err.pub.error_exit = ErrorExit;
  d->err.pub.emit_message = EmitMessage;
  d->err.pub.output_message = OutputMessage;

  d->source.pub.init_source = InitSource;
  d->source.pub.fill_input_buffer = FillInputBuffer;
  d->source.pub.skip_input_data = SkipInputData;
  d->source.pub.resync_to_restart = jpeg_resync_to_restart;
  d->source.pub.term_source = TermSource;
  d->source.file = &file;
  d->source.budget = kMaxHeaderBytes;

  // A header that libjpeg cannot read is not a JPEG header.
  if (!ReadHeader(d.get())) {
    return d->err.refusal == Refusal::kDamaged ? NotRecognised() : Refused(d->err.refusal);
  }

  const JDIMENSION width = d->cinfo.output_width;
  const JDIMENSION height = d->cinfo.output_height;
  const std::optional<PictureSize> size = CheckedSize(width, height);
  if (!size) return Refused(SizeRefusal(width, height));
  const std::uint64_t pixels = size->pixels;
  // Coding every block takes a bit or two. Without this, a scan of end-of-band runs, or
  // components left without scans, let 200 bytes declare a flat 8192 x 8192 picture that
  // libjpeg then fills, with no more than a warning.
  if (!file.Holds(MinimumFileBytes(pixels))) return OverLimit();
  d->source.budget = kMaxHeaderBytes + pixels * kMaxBytesPerPixel;
  std::optional<Picture> picture = AllocatePicture(width, height, false);
  if (!picture) return NotAllocated(width, height);
  if (!ReadRows(d.get(), picture->pixels.get(), width, height)) return Refused(d->err.refusal);
  if (d->cinfo.out_color_space == JCS_CMYK) CmykToArgb(*picture);
  return Decoded(std::move(*picture));
}

}  // namespace imaging

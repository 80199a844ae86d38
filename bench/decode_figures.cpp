// Decoding at 24 megapixels: our decoders, through the picture loader, against the
// command-line JPEG decoder and plain library loops that decode into one row buffer.
#include <png.h>

#include <memory>
#include <optional>

#include "bench/figures.h"
#include "bench/jpeg_error.h"
#include "bench/processes.h"
#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "imaging/picture_memory.h"

namespace bench {
namespace {

using Run = std::optional<Elapsed>;  // nothing when the decoding failed

// Minor page faults a decode may take: its pixels alone would take 24,000 in fresh 4 KB pages.
constexpr int kMaxDecodeFaults = 500;

Run Ours(const TestPicture& picture) {
  const Stopwatch stopwatch;
  const std::optional<imaging::Picture> decoded =
      imaging::ReadPicture(picture.path.c_str()).picture;
  const Elapsed elapsed = stopwatch.Read();
  if (!decoded || decoded->width != picture.width || decoded->height != picture.height) return {};
  return elapsed;
}

// The command-line decoder's loop: the file through stdio, default settings (RGB out, the
// accurate integer transform, fancy upsampling), one row at a time.
bool LibjpegRows(jpeg_decompress_struct* cinfo, JpegError* err, std::FILE* file) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_stdio_src(cinfo, file);
  jpeg_read_header(cinfo, TRUE);
  jpeg_start_decompress(cinfo);
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               cinfo->output_width * cinfo->output_components, 1);
  while (cinfo->output_scanline < cinfo->output_height) jpeg_read_scanlines(cinfo, row, 1);
  jpeg_finish_decompress(cinfo);
  return true;
}

Run LibjpegLoop(const TestPicture& picture) {
  const Stopwatch stopwatch;
  File file(std::fopen(picture.path.c_str(), "rb"));
  if (!file) return {};
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  UseJpegError(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
  const bool ok = LibjpegRows(&cinfo, &err, file.get());
  jpeg_destroy_decompress(&cinfo);
  const Elapsed elapsed = stopwatch.Read();
  return ok ? Run(elapsed) : Run();
}

// A plain read loop: the file through stdio, every picture as RGB 8-bit, one row at a time.
bool LibpngRows(png_structp png, png_infop info, std::FILE* file, std::vector<png_byte>* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  row->resize(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
    png_read_row(png, row->data(), nullptr);
  png_read_end(png, nullptr);
  return true;
}

Run LibpngLoop(const TestPicture& picture) {
  const Stopwatch stopwatch;
  File file(std::fopen(picture.path.c_str(), "rb"));
  if (!file) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  const bool ok = info && LibpngRows(png, info, file.get(), &row);
  png_destroy_read_struct(&png, &info, nullptr);
  const Elapsed elapsed = stopwatch.Read();
  return ok ? Run(elapsed) : Run();
}

std::string Ratios(const Samples& ours, const Samples& other) {
  return Fixed(ours.Wall() / other.Wall(), 2) + " (processor time " +
         Fixed(ours.Cpu() / other.Cpu(), 2) + ")";
}

void Compare(const TestPicture& picture, Report& report) {
  const bool jpeg = picture.format == Format::Jpeg;
  const bool djpeg = jpeg && OnPath("djpeg");
  const std::string loopName = jpeg ? "libjpeg loop" : "libpng loop";
  Detail(picture.Describe());
  Ours(picture);  // the file into the page cache
  // Taken in turns, so that a change in the machine's load touches each side alike. Every
  // decode maps fresh memory; `plain` has huge pages refused, as where they are not offered or
  // memory is too fragmented for them.
  Samples ours, plain, loop, command;
  const bool offered = imaging::HugePagesOffered();
  for (int rep = 0; rep < (jpeg ? 11 : 7); ++rep) {
    ours.Add(Ours(picture));
    if (rep < 3) {
      imaging::SetHugePagesOfferedForTesting(false);
      plain.Add(Ours(picture));
      imaging::SetHugePagesOfferedForTesting(offered);
    }
    loop.Add(jpeg ? LibjpegLoop(picture) : LibpngLoop(picture));
    if (djpeg) command.Add(TimeRun({"djpeg", "-outfile", "/dev/null", picture.path}, 60000));
  }
  Detail("ours (ReadPicture): " + Summary(ours));
  Detail("ours with huge pages refused: " + Summary(plain));
  Detail(loopName + ": " + Summary(loop));
  const std::string row = std::string("decode 24 MP ") + (jpeg ? "JPEG" : "PNG");
  if (ours.failed || loop.failed || command.failed || plain.failed)
    return report.Fail(row + ": a decode failed");
  Detail("ours / " + loopName + ": " + Ratios(ours, loop));
  // The goal compares JPEG with the djpeg command and PNG with the plain loop; where djpeg
  // cannot be run, JPEG is compared with the loop, which is the faster of the two.
  const Samples* reference = &loop;
  std::string comparedWith = loopName + " " + Ms(loop.Wall());
  if (djpeg) {
    Detail("djpeg -outfile /dev/null: " + Summary(command));
    Detail("ours / djpeg: " + Ratios(ours, command));
    comparedWith = "djpeg command " + Ms(command.Wall()) + " (" + comparedWith + ", " +
                   Fixed(ours.Wall() / loop.Wall(), 2) + "x)";
    reference = &command;
  } else if (jpeg) {
    Detail("djpeg could not be run: compared with the libjpeg loop instead");
  }
  const double ratio = ours.Wall() / reference->Wall();
  const double cpuRatio = ours.Cpu() / reference->Cpu();
  // Each fresh 4 KB page would be a fault: a few hundred mean the pixels took huge pages.
  const double faults = ours.Faults();
  report.Add({row, WithCpu(ours) + ", huge pages refused " + Ms(plain.Wall()), comparedWith,
              Fixed(ratio, 2) + "x (CPU " + Fixed(cpuRatio, 2) + "x)",
              "≤ 1.15x, ≤ " + std::to_string(kMaxDecodeFaults) + " faults",
              Met(ratio <= 1.15 && faults <= kMaxDecodeFaults)});
}

}  // namespace

void DecodeFigures(TestPictures& pictures, Report& report) {
  Section("Decoding 24 megapixels: our decoders against plain library loops");
  for (Format format : {Format::Jpeg, Format::Png}) {
    const TestPicture* picture = pictures.Get(format, kWidth, kHeight);
    if (!picture) return report.Fail("a test picture could not be written");
    Compare(*picture, report);
  }
}

}  // namespace bench

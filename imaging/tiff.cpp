// TIFF through libtiff: the first image of the file, read as RGBA.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "imaging/decoders.h"
#include "imaging/owned.h"

namespace imaging {
namespace {

// The most libtiff may ask for in one allocation (strip and tile buffers, tag arrays).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// The file as libtiff sees it, read where libtiff asks and never mapped.
struct Source {
  const Input* file;
  std::uint64_t position = 0;
  bool failed = false;  // libtiff reported an error (warnings do not count)
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t size) {
  auto* source = static_cast<Source*>(handle);
  if (size <= 0) return 0;
  const std::size_t count = source->file->Read(source->position, out, std::size_t(size));
  source->position += count;
  return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(handle);
  switch (whence) {
    case SEEK_SET:
      source->position = offset;
      break;
    case SEEK_CUR:
      source->position += offset;
      break;
    case SEEK_END:
      source->position = source->file->size() + offset;
      break;
    default:
      return toff_t(-1);
  }
  return source->position;
}

int CloseProc(thandle_t) {
  return 0;
}

toff_t SizeProc(thandle_t handle) {
  return static_cast<Source*>(handle)->file->size();
}

int MapProc(thandle_t, void**, toff_t*) {
  return 0;  // no map: libtiff reads through ReadProc
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user_data, const char*, const char*, va_list) {
  static_cast<Source*>(user_data)->failed = true;
  return 1;  // handled: the process-wide handlers stay silent
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

using OwnedTiff = Owned<TIFF, TIFFClose>;

OwnedTiff Open(Source* source, TIFFOpenOptions* options) {
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, source);
  // "m": libtiff asks for no map of the file.
  return OwnedTiff(TIFFClientOpenExt("file", "rm", source, ReadProc, WriteProc, SeekProc, CloseProc,
                                     SizeProc, MapProc, UnmapProc, options));
}

// The kind of alpha the file declares in its first extra sample, 0 for none.
std::uint16_t DeclaredAlpha(TIFF* tif) {
  std::uint16_t count = 0;
  std::uint16_t* types = nullptr;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &types) || count == 0 || !types) {
    return 0;
  }
  return types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA ? types[0] : 0;
}

// Whether the file is large enough to hold the picture it claims, so that a few bytes cannot
// make the decoder allocate for a huge one. Known for the common codecs only.
bool PlausibleSize(TIFF* tif, std::uint32_t width, std::uint32_t height, std::size_t fileSize) {
  std::uint16_t compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t bits = 1, samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  // Every pixel has one sample at least; all of its samples when stored as they are, unless
  // subsampled YCbCr shares the colour ones.
  const std::uint64_t stored =
      compression == COMPRESSION_NONE && photometric != PHOTOMETRIC_YCBCR ? samples : 1;
  const std::uint64_t pixels = std::uint64_t(width) * height;  // at most 2^28, checked before
  const std::uint64_t minimum = pixels * bits * stored / 8;    // below 2^60
  switch (compression) {
    case COMPRESSION_NONE:
      return minimum <= fileSize;
    case COMPRESSION_PACKBITS:  // two bytes repeat one at most 128 times
      return minimum / 64 <= fileSize;
    case COMPRESSION_LZW:  // these give far less than 4096 bytes for one
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_JPEG:
      return minimum / 4096 <= fileSize;
    case COMPRESSION_CCITTRLE:  // a row takes one bit at least
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
      return height / 8 <= fileSize;
    default:
      return true;
  }
}

// libtiff packs R in the low byte and A in the high byte; the picture wants 0xAARRGGBB with
// straight (not premultiplied) colour.
void ToArgb(Picture* picture, bool premultiplied) {
  std::uint32_t* pixel = picture->pixels.get();
  std::uint32_t* const end = pixel + std::size_t(picture->width) * std::size_t(picture->height);
  const std::uint32_t opaque = picture->alpha ? 0 : 0xFF000000u;
  for (; pixel != end; ++pixel) {
    const std::uint32_t abgr = *pixel;
    std::uint32_t r = TIFFGetR(abgr), g = TIFFGetG(abgr), b = TIFFGetB(abgr);
    const std::uint32_t a = TIFFGetA(abgr);
    if (premultiplied && a != 0xFF) {
      const auto straight = [a](std::uint32_t c) {
        return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
      };
      r = straight(r), g = straight(g), b = straight(b);
    }
    *pixel = Argb(a, r, g, b) | opaque;
  }
}

// Whether the file holds 16-bit CMYK, which libtiff's RGBA reader converts at 8 bits only.
bool Cmyk16(TIFF* tif) {
  std::uint16_t photometric = 0, bits = 1, samples = 1, inks = INKSET_CMYK;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
  return photometric == PHOTOMETRIC_SEPARATED && bits == 16 && samples >= 4 && inks == INKSET_CMYK;
}

// Reads 16-bit CMYK stored pixel by pixel in strips, a row at a time, and converts it as
// libtiff converts 8-bit CMYK, at 16 bits: each ink times the complement of black, by integer
// division, then reduced to 8 bits as libtiff reduces 16-bit colour; rows and columns are
// flipped to put the first pixel at the top left. Tiles and separate planes give no picture.
DecodeResult DecodeCmyk16(TIFF* tif, std::uint32_t width, std::uint32_t height,
                          const Source& source) {
  std::uint16_t samples = 4, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  const tmsize_t line = TIFFScanlineSize(tif);
  if (planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tif) || line <= 0 ||
      std::uint64_t(line) < std::uint64_t(width) * samples * 2) {
    return Damaged();
  }
  const std::unique_ptr<std::uint16_t[]> row(new (std::nothrow)
                                                 std::uint16_t[std::size_t(line) / 2 + 1]);
  if (!row) return OutOfMemory();
  std::optional<Picture> picture = AllocatePicture(width, height, false);
  if (!picture) return NotAllocated(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.get(), y, 0) < 0 || source.failed) return Damaged();
    std::uint32_t* out = picture->row(int(y));
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint16_t* inks = &row[std::size_t(x) * samples];
      const std::uint32_t white = 65535u - inks[3];
      const auto colour = [white](std::uint32_t ink) {
        return (white * (65535u - ink) / 65535u + 128) / 257;
      };
      out[x] = Rgb(colour(inks[0]), colour(inks[1]), colour(inks[2]));
    }
  }
  // Orientations 5 to 8 are taken as 1 to 4, as libtiff's RGBA reader takes them.
  const bool right = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT ||
                     orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
  const bool bottom = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
                      orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
  for (int y = 0; right && y < picture->height; ++y) {
    std::reverse(picture->row(y), picture->row(y) + picture->width);
  }
  for (int y = 0; bottom && y < picture->height / 2; ++y) {
    std::swap_ranges(picture->row(y), picture->row(y) + picture->width,
                     picture->row(picture->height - 1 - y));
  }
  return Decoded(std::move(*picture));
}

}  // namespace

DecodeResult DecodeTiff(const Input& file) {
  Source source{&file};
  const Owned<TIFFOpenOptions, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return OutOfMemory();
  const OwnedTiff tif = Open(&source, options.get());
  if (!tif) return NotRecognised();

  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_DEFLATE || compression == COMPRESSION_OJPEG) {
    return NotRecognised();
  }

  // A codec libtiff lacks would fail on the first strip; better before allocating.
  if (!TIFFIsCODECConfigured(compression)) return Damaged();

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    return Damaged();
  }
  if (const Refusal size = SizeRefusal(width, height); size != Refusal::kNone) return Refused(size);
  if (!PlausibleSize(tif.get(), width, height, file.size())) return Damaged();

  if (Cmyk16(tif.get())) return DecodeCmyk16(tif.get(), width, height, source);

  // Begin checks TIFFRGBAImageOK first: photometric, sample sizes and codec it can convert.
  char message[1024];
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tif.get(), /*stop on error*/ 1, message)) return Damaged();
  const Owned<TIFFRGBAImage, TIFFRGBAImageEnd> endImage(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;

  const std::uint16_t declared = DeclaredAlpha(tif.get());
  const bool alpha = declared != 0 && image.alpha != 0;
  // libtiff premultiplies unassociated alpha through this table; as identity it passes the
  // stored colour through unchanged.
  if (image.alpha == EXTRASAMPLE_UNASSALPHA && image.UaToAa) {
    for (int a = 0; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) image.UaToAa[(a << 8) | c] = std::uint8_t(c);
    }
  }

  std::optional<Picture> picture = AllocatePicture(image.width, image.height, alpha);
  if (!picture) return NotAllocated(image.width, image.height);
  if (!TIFFRGBAImageGet(&image, picture->pixels.get(), image.width, image.height) ||
      source.failed) {
    return Damaged();
  }
  ToArgb(&*picture, alpha && declared == EXTRASAMPLE_ASSOCALPHA);
  return Decoded(std::move(*picture));
}

}  // namespace imaging

// JPEG 2000 code streams through OpenJPEG.
#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/bytes.h"
#include "imaging/decoders.h"
#include "imaging/density.h"
#include "imaging/owned.h"

namespace imaging {
namespace {

// OpenJPEG keeps every sample as a 32-bit integer, and sets up its tile tables and
// code-block records from the headers alone, before it reads any data. The code stream is
// checked against these bounds first, so that what it allocates stays in proportion to
// the picture and to the file.
constexpr std::uint64_t kMaxSamples = kMaxPixels;  // 1 GiB of OpenJPEG samples
constexpr std::uint64_t kMaxCodeBlocks = std::uint64_t{1} << 20;
// OpenJPEG visits every packet (layer x resolution x component x precinct) of every tile,
// and treats those missing at the end of a tile-part as empty. A real packet takes a
// byte at least, so beyond a million of them the file must hold as many bytes; otherwise
// 65535 declared layers make a few hundred bytes cost minutes.
constexpr std::uint64_t kFreePackets = std::uint64_t{1} << 20;
// Every tile has at least one tile-part: a 12-byte SOT segment and a 2-byte SOD marker.
constexpr std::uint64_t kMinTileBytes = 14;
constexpr std::uint32_t kMaxComponents = 4;
constexpr std::uint32_t kMaxPrecision = 16;

constexpr std::uint8_t kSot = 0x90, kSod = 0x93, kEoc = 0xD9, kCod = 0x52, kCoc = 0x53;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

// The image grid from the SIZ segment, which always follows the SOC marker.
struct Grid {
  std::uint64_t tiles = 0;
  std::uint32_t components = 0;
  std::uint64_t width[kMaxComponents] = {};  // samples of each component
  std::uint64_t height[kMaxComponents] = {};
};

// `head` holds the file's first bytes, all of its SIZ segment where the file has them. Fills
// `grid`, or says why the code stream is refused.
Refusal ReadGrid(Bytes head, std::uint64_t fileSize, Grid& grid) {
  if (head.size() < 42) return Refusal::kDamaged;
  const std::uint8_t* siz = head.data() + 2;
  const std::uint32_t length = BigEndian16(siz + 2);
  const std::uint64_t x1 = BigEndian32(siz + 6), y1 = BigEndian32(siz + 10);
  const std::uint64_t x0 = BigEndian32(siz + 14), y0 = BigEndian32(siz + 18);
  const std::uint64_t tileW = BigEndian32(siz + 22), tileH = BigEndian32(siz + 26);
  const std::uint64_t tileX0 = BigEndian32(siz + 30), tileY0 = BigEndian32(siz + 34);
  grid.components = BigEndian16(siz + 38);
  if (grid.components < 1 || length != 38 + 3 * grid.components ||
      head.size() < 4 + std::size_t(length)) {
    return Refusal::kDamaged;
  }
  if (grid.components > kMaxComponents) return Refusal::kOverLimit;
  if (const Refusal size =
          SizeRefusal(std::int64_t(x1) - std::int64_t(x0), std::int64_t(y1) - std::int64_t(y0));
      size != Refusal::kNone)
    return size;
  if (tileW == 0 || tileH == 0 || tileX0 > x0 || tileY0 > y0) return Refusal::kDamaged;
  grid.tiles = CeilDiv(x1 - tileX0, tileW) * CeilDiv(y1 - tileY0, tileH);
  if (grid.tiles > fileSize / kMinTileBytes) return Refusal::kDamaged;

  std::uint64_t samples = 0;
  for (std::uint32_t c = 0; c < grid.components; ++c) {
    const std::uint8_t* comp = siz + 40 + 3 * std::size_t(c);
    const std::uint32_t precision = (comp[0] & 0x7F) + 1u;
    const std::uint64_t dx = comp[1], dy = comp[2];
    if (dx == 0 || dy == 0) return Refusal::kDamaged;
    if (precision > kMaxPrecision) return Refusal::kOverLimit;
    grid.width[c] = CeilDiv(x1, dx) - CeilDiv(x0, dx);
    grid.height[c] = CeilDiv(y1, dy) - CeilDiv(y0, dy);
    samples += grid.width[c] * grid.height[c];
  }
  // Without the density check, a legal stream of 150 bytes declares a flat 16384 x 16384
  // picture and costs 2 GiB to decode.
  if (samples > kMaxSamples || !PlausibleDensity(samples, fileSize)) return Refusal::kOverLimit;
  return Refusal::kNone;
}

// What one component coded in the style of a COD or COC segment (its SPcod or SPcoc part)
// costs OpenJPEG, as if one tile covered the whole component: an upper bound on its
// code-blocks, and a lower bound on its precincts (the packets of one layer).
struct StyleCost {
  std::uint64_t blocks = 0;
  std::uint64_t precincts = 0;
};

// Bands are cut into code-blocks of at most 2^xcb x 2^ycb samples and no larger than the
// band's share of a precinct; each band may add a partial block a row and a column.
// Nothing when the style is invalid.
std::optional<StyleCost> CostOf(const std::uint8_t* style, std::size_t size, bool precincts,
                                std::uint64_t width, std::uint64_t height) {
  if (size < 5) return std::nullopt;
  const std::uint32_t levels = style[0] + 1u;
  const std::uint32_t blockW = style[1] + 2u, blockH = style[2] + 2u;
  if (levels > 33 || blockW > 10 || blockH > 10 || blockW + blockH > 12) return std::nullopt;
  if (precincts && size < 5 + levels) return std::nullopt;
  StyleCost cost;
  for (std::uint32_t r = 0; r < levels; ++r) {
    const std::uint32_t precinctW = precincts ? style[5 + r] & 0x0F : 15;
    const std::uint32_t precinctH = precincts ? style[5 + r] >> 4 : 15;
    const std::uint64_t levelW = CeilDiv(width, std::uint64_t{1} << (levels - 1 - r));
    const std::uint64_t levelH = CeilDiv(height, std::uint64_t{1} << (levels - 1 - r));
    cost.precincts += CeilDiv(levelW, std::uint64_t{1} << precinctW) *
                      CeilDiv(levelH, std::uint64_t{1} << precinctH);
    const std::uint32_t cut = r > 0 ? 1 : 0;
    const std::uint32_t logW = std::min(blockW, precinctW > cut ? precinctW - cut : 0);
    const std::uint32_t logH = std::min(blockH, precinctH > cut ? precinctH - cut : 0);
    const std::uint64_t bandW = CeilDiv(levelW, std::uint64_t{1} << cut);
    const std::uint64_t bandH = CeilDiv(levelH, std::uint64_t{1} << cut);
    cost.blocks += (r > 0 ? 3 : 1) * ((bandW >> logW) + 2) * ((bandH >> logH) + 2);
  }
  return cost;
}

// Walks the marker segments of the main header and of every tile-part header, where
// coding styles may be set and overridden, and bounds the code-blocks and packets of the
// worst style each component may meet: more is over a limit, a header that does not parse is
// damage.
Refusal CheckCoding(const Input& file, const Grid& grid) {
  StyleCost worst[kMaxComponents];
  std::uint32_t layers = 0, levels = 0;
  auto visit = [&](std::uint8_t marker, const std::uint8_t* body, std::size_t size) {
    if (marker != kCod && marker != kCoc) return true;
    const bool cod = marker == kCod;
    if (size < (cod ? 5u : 2u) || (!cod && body[0] >= grid.components)) return false;
    const std::uint8_t* style = cod ? body + 5 : body + 2;
    const std::size_t styleSize = size - (cod ? 5 : 2);
    if (cod) layers = std::max<std::uint32_t>(layers, BigEndian16(body + 2));
    levels = std::max(levels, style[0] + 1u);
    for (std::uint32_t c = cod ? 0 : body[0]; c < (cod ? grid.components : body[0] + 1u); ++c) {
      const auto cost =
          CostOf(style, styleSize, body[cod ? 0 : 1] & 1, grid.width[c], grid.height[c]);
      if (!cost) return false;
      worst[c].blocks = std::max(worst[c].blocks, cost->blocks);
      worst[c].precincts = std::max(worst[c].precincts, cost->precincts);
    }
    return true;
  };
  // Marker segments from `at` up to the one that `stop` names, which is left at `at`.
  auto segments = [&](std::size_t& at, std::size_t end, std::uint8_t stop) {
    while (true) {
      const Bytes head = file.Get(at, 4);
      if (at + 2 > end || head.size() < 2 || head[0] != 0xFF) return false;
      const std::uint8_t marker = head[1];
      if (marker == stop) return true;
      if (at + 4 > end || head.size() < 4) return false;
      const std::size_t length = BigEndian16(head.data() + 2);
      if (length < 2 || length > end - at - 2) return false;
      const Bytes body = file.Get(at + 4, length - 2);
      if (body.size() < length - 2 || !visit(marker, body.data(), length - 2)) return false;
      at += 2 + length;
    }
  };

  std::size_t at = 2;
  if (!segments(at, file.size(), kSot)) return Refusal::kDamaged;
  while (true) {
    const Bytes sot = file.Get(at, 12);
    if (sot.size() < 2 || (sot[0] == 0xFF && sot[1] == kEoc)) break;
    if (sot[0] != 0xFF || sot[1] != kSot || sot.size() < 12) return Refusal::kDamaged;
    const std::size_t length = BigEndian32(sot.data() + 6);  // 0: up to the end of the code stream
    if (length != 0 && (length < kMinTileBytes || length > file.size() - at)) {
      return Refusal::kDamaged;
    }
    const std::size_t end = length ? at + length : file.size();
    std::size_t header = at + 12;
    if (!segments(header, end, kSod)) return Refusal::kDamaged;
    if (length == 0) break;
    at = end;
  }
  if (layers == 0) return Refusal::kDamaged;  // no COD segment, or one that codes nothing

  std::uint64_t blocks = 0, precincts = 0;
  for (std::uint32_t c = 0; c < grid.components; ++c) {
    blocks += worst[c].blocks;
    // Every tile has a precinct at each resolution at least.
    precincts += std::max(worst[c].precincts, grid.tiles * levels);
  }
  const std::uint64_t packets = layers * precincts;
  return blocks <= kMaxCodeBlocks && (packets <= kFreePackets || packets / 2 <= file.size())
             ? Refusal::kNone
             : Refusal::kOverLimit;
}

struct InputStream {
  const Input* file;
  std::uint64_t position = 0;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<InputStream*>(user);
  const std::size_t n = s->file->Read(s->position, buffer, count);
  if (n == 0) return OPJ_SIZE_T(-1);
  s->position += n;
  return n;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<InputStream*>(user);
  const std::uint64_t left = s->file->size() - std::min(s->position, s->file->size());
  if (count < 0 || left == 0) return -1;
  const std::size_t n = std::min<std::uint64_t>(std::uint64_t(count), left);
  s->position += n;
  return OPJ_OFF_T(n);
}

OPJ_BOOL SeekStream(OPJ_OFF_T offset, void* user) {
  auto* s = static_cast<InputStream*>(user);
  if (offset < 0 || std::uint64_t(offset) > s->file->size()) return OPJ_FALSE;
  s->position = std::uint64_t(offset);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// OpenJPEG tells that memory ran out only in the text of its error messages ("Not enough
// memory ...", "Cannot allocate ...", "Size of tile data exceeds system limits").
void NoteError(const char* message, void* outOfMemory) {
  for (const char* phrase : {"memory", "allocat", "system limits"}) {
    if (std::strstr(message, phrase)) *static_cast<bool*>(outOfMemory) = true;
  }
}

// Maps a component's samples to 8 bits: signed samples shifted up by half their range,
// then value * 255 / (2^precision - 1), rounded. Its table may be missing when there was no
// memory for it.
class SampleScale {
 public:
  SampleScale() = default;
  explicit SampleScale(const opj_image_comp_t& comp)
      : max_((std::int64_t{1} << comp.prec) - 1),
        offset_(comp.sgnd ? std::int64_t{1} << (comp.prec - 1) : 0),
        table_(new (std::nothrow) std::uint8_t[std::size_t(max_) + 1]) {
    if (!table_) return;
    for (std::int64_t v = 0; v <= max_; ++v)
      table_[std::size_t(v)] = std::uint8_t((v * 255 + max_ / 2) / max_);
  }
  bool ok() const { return table_ != nullptr; }
  std::uint32_t operator()(OPJ_INT32 sample) const {
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t(sample) + offset_, 0, max_);
    return table_[std::size_t(v)];
  }

 private:
  std::int64_t max_ = 1;
  std::int64_t offset_ = 0;
  std::unique_ptr<std::uint8_t[]> table_;
};

// One component laid over the picture: for each picture column and row, the sample at or
// before it on the reference grid (subsampled components repeat their samples), clamped
// to the component, whatever sizes a damaged file gives its components.
struct Plane {
  const OPJ_INT32* data = nullptr;
  std::size_t stride = 0;
  std::unique_ptr<std::uint32_t[]> columns;
  std::unique_ptr<std::uint32_t[]> rows;
};

// Nothing when there is no memory for the index.
std::unique_ptr<std::uint32_t[]> SampleIndex(std::uint64_t origin, std::uint32_t count,
                                             std::uint64_t step, std::uint64_t compOrigin,
                                             std::uint64_t compCount) {
  std::unique_ptr<std::uint32_t[]> index(new (std::nothrow) std::uint32_t[count]);
  if (!index) return nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = (origin + i) / step;
    index[i] = std::uint32_t(std::clamp(at, compOrigin, compOrigin + compCount - 1) - compOrigin);
  }
  return index;
}

DecodeResult ToPicture(const opj_image_t& image) {
  const std::uint32_t width = image.x1 - image.x0, height = image.y1 - image.y0;
  const bool alpha = image.numcomps == 2 || image.numcomps == 4;
  if (image.numcomps < 1 || image.numcomps > kMaxComponents) return Damaged();
  std::optional<Picture> picture = AllocatePicture(width, height, alpha);
  if (!picture) return NotAllocated(width, height);

  Plane planes[kMaxComponents];
  SampleScale scales[kMaxComponents];
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    if (!comp.data || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 || comp.prec < 1 ||
        comp.prec > kMaxPrecision) {
      return Damaged();
    }
    planes[c] = {comp.data, comp.w, SampleIndex(image.x0, width, comp.dx, comp.x0, comp.w),
                 SampleIndex(image.y0, height, comp.dy, comp.y0, comp.h)};
    scales[c] = SampleScale(comp);
    if (!planes[c].columns || !planes[c].rows || !scales[c].ok()) return OutOfMemory();
  }

  // Grey, grey and alpha, RGB, RGB and alpha.
  const int colour = image.numcomps >= 3 ? 3 : 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    const OPJ_INT32* rows[kMaxComponents];
    for (std::size_t c = 0; c < image.numcomps; ++c) {
      rows[c] = planes[c].data + std::size_t(planes[c].rows[y]) * planes[c].stride;
    }
    std::uint32_t* out = picture->row(int(y));
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t v[kMaxComponents];
      for (std::size_t c = 0; c < image.numcomps; ++c)
        v[c] = scales[c](rows[c][planes[c].columns[x]]);
      const std::uint32_t a = alpha ? v[colour] : 0xFF;
      out[x] = colour == 3 ? Argb(a, v[0], v[1], v[2]) : Argb(a, v[0], v[0], v[0]);
    }
  }
  return Decoded(std::move(*picture));
}

}  // namespace

DecodeResult DecodeJpeg2000(const Input& file) {
  static constexpr std::array<std::uint8_t, 4> kSignature = {0xFF, 0x4F, 0xFF, 0x51};
  // The signature first: asking for more than a file holds learns where it ends.
  const Bytes signature = file.Get(0, kSignature.size());
  if (signature.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), signature.begin())) {
    return NotRecognised();
  }
  const Bytes head = file.Get(0, 4 + 0xFFFF);  // the signature and the SIZ segment
  Grid grid;
  if (const Refusal refusal = ReadGrid(head, file.size(), grid); refusal != Refusal::kNone) {
    return Refused(refusal);
  }
  if (const Refusal refusal = CheckCoding(file, grid); refusal != Refusal::kNone) {
    return Refused(refusal);
  }

  const Owned<opj_codec_t, opj_destroy_codec> codec(opj_create_decompress(OPJ_CODEC_J2K));
  if (!codec) return OutOfMemory();
  bool outOfMemory = false;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), NoteError, &outOfMemory);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return OutOfMemory();
  // A code stream that ends early is damage, as with JPEG. No worker threads: the
  // program runs on one thread, whatever OPJ_NUM_THREADS says.
  opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
  opj_codec_set_threads(codec.get(), 0);

  InputStream source{&file};
  const auto buffer = std::size_t(std::clamp<std::uint64_t>(file.size(), 4096, 1 << 20));
  const Owned<opj_stream_t, opj_stream_destroy> stream(opj_stream_create(buffer, OPJ_TRUE));
  if (!stream) return OutOfMemory();
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), file.size());
  opj_stream_set_read_function(stream.get(), ReadStream);
  opj_stream_set_skip_function(stream.get(), SkipStream);
  opj_stream_set_seek_function(stream.get(), SeekStream);

  opj_image_t* rawImage = nullptr;
  const bool header = opj_read_header(stream.get(), codec.get(), &rawImage);
  const Owned<opj_image_t, opj_image_destroy> image(rawImage);
  if (!header || !image || image->numcomps != grid.components ||
      !opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get())) {
    return outOfMemory ? OutOfMemory() : Damaged();
  }
  return ToPicture(*image);
}

}  // namespace imaging

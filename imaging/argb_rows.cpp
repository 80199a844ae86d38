#include "imaging/argb_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZM_ARGB_ROWS_X86 1
#endif

namespace imaging {

void RgbToArgbPortable(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x, rgb += 3)
    out[x] = 0xFF000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

void RgbaToArgbPortable(const std::uint8_t* rgba, std::uint32_t* out, std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x, rgba += 4) {
    out[x] = std::uint32_t(rgba[3]) << 24 | std::uint32_t(rgba[0]) << 16 |
             std::uint32_t(rgba[1]) << 8 | rgba[2];
  }
}

#ifdef ZM_ARGB_ROWS_X86
namespace {

// Four pixels at a time: one byte shuffle puts each pixel's samples in the order that makes
// it one little-endian 0xAARRGGBB word. Each returns the pixels done; the caller does the rest.
[[gnu::always_inline, gnu::target("ssse3")]] inline std::size_t RgbVectors(
    const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  std::size_t x = 0;
  // Each load takes sixteen bytes for the twelve it uses: it stops while that many are left.
  for (; 3 * x + 16 <= 3 * pixels; x += 4) {
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(samples, order), opaque));
  }
  return x;
}

[[gnu::always_inline, gnu::target("ssse3")]] inline std::size_t RgbaVectors(
    const std::uint8_t* rgba, std::uint32_t* out, std::size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  std::size_t x = 0;
  for (; x + 4 <= pixels; x += 4) {
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(samples, order));
  }
  return x;
}

// A row: four pixels at a time, the rest one at a time.
template <int kChannels>
[[gnu::always_inline, gnu::target("ssse3")]] inline void Convert(const std::uint8_t* samples,
                                                                 std::uint32_t* out,
                                                                 std::size_t pixels) {
  const std::size_t done = kChannels == 3 ? RgbVectors(samples, out, pixels)
                                          : RgbaVectors(samples, out, pixels);
  (kChannels == 3 ? RgbToArgbPortable : RgbaToArgbPortable)(samples + kChannels * done,
                                                             out + done, pixels - done);
}

[[gnu::target("ssse3")]] void RgbSsse3(const std::uint8_t* s, std::uint32_t* o, std::size_t n) {
  Convert<3>(s, o, n);
}
[[gnu::target("ssse3")]] void RgbaSsse3(const std::uint8_t* s, std::uint32_t* o, std::size_t n) {
  Convert<4>(s, o, n);
}
// The same instructions in their VEX form, which keep their speed when earlier code has left
// the upper halves of the AVX registers in use; plain SSE ones then run several times slower.
[[gnu::target("avx")]] void RgbAvx(const std::uint8_t* s, std::uint32_t* o, std::size_t n) {
  Convert<3>(s, o, n);
}
[[gnu::target("avx")]] void RgbaAvx(const std::uint8_t* s, std::uint32_t* o, std::size_t n) {
  Convert<4>(s, o, n);
}

}  // namespace
#endif

std::vector<ArgbRowPath> VectorArgbRowPaths() {
  std::vector<ArgbRowPath> paths;
#ifdef ZM_ARGB_ROWS_X86
  if (__builtin_cpu_supports("avx")) paths.push_back({"AVX", RgbAvx, RgbaAvx});
  if (__builtin_cpu_supports("ssse3")) paths.push_back({"SSSE3", RgbSsse3, RgbaSsse3});
#endif
  return paths;
}

namespace {

ArgbRowPath Best() {
  static const ArgbRowPath best = [] {
    const std::vector<ArgbRowPath> paths = VectorArgbRowPaths();
    return paths.empty() ? ArgbRowPath{"portable", RgbToArgbPortable, RgbaToArgbPortable}
                         : paths.front();
  }();
  return best;
}

}  // namespace

void RgbToArgb(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels) {
  Best().rgb(rgb, out, pixels);
}

void RgbaToArgb(const std::uint8_t* rgba, std::uint32_t* out, std::size_t pixels) {
  Best().rgba(rgba, out, pixels);
}

}  // namespace imaging

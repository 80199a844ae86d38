#pragma once
// Rows of 8-bit samples in file order (R, G, B, and A where there is one) turned into
// 0xAARRGGBB pixels, for decoders whose library hands out samples rather than pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// Turns `pixels` pixels of samples into `out`; rows without alpha come out opaque.
using ArgbRowFunction = void (*)(const std::uint8_t* samples, std::uint32_t* out,
                                 std::size_t pixels);

// The fastest conversions this processor runs.
void RgbToArgb(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);
void RgbaToArgb(const std::uint8_t* rgba, std::uint32_t* out, std::size_t pixels);

// The same in plain C++, and each vector path built in that this processor runs, best first.
void RgbToArgbPortable(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);
void RgbaToArgbPortable(const std::uint8_t* rgba, std::uint32_t* out, std::size_t pixels);
struct ArgbRowPath {
  const char* name;
  ArgbRowFunction rgb, rgba;
};
std::vector<ArgbRowPath> VectorArgbRowPaths();

}  // namespace imaging

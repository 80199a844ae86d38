#pragma once
// Access to the committed picture fixtures.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imaging/sniff.h"

namespace fixtures {

inline std::string Path(const std::string& relative) {
  return std::string(ZM_FIXTURES) + "/" + relative;
}

inline std::vector<std::uint8_t> Bytes(const std::string& relative) {
  std::ifstream in(Path(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes a fixture with every decoder enabled in the editor's order.
inline std::optional<imaging::Picture> Load(const std::string& relative) {
  imaging::EnableAllDecoders();
  return imaging::ReadPicture(Path(relative).c_str());
}

// The pattern that common/pattern.py writes: pixel (x, y) as 0xRRGGBB, and its alpha.
inline std::uint32_t PatternRgb(int x, int y) {
  return std::uint32_t((x * 37 + y * 11) % 256) << 16 | std::uint32_t((x * 5 + y * 67) % 256) << 8 |
         std::uint32_t((x * 101 + y * 13 + 7) % 256);
}
inline std::uint32_t PatternAlpha(int x, int y) { return std::uint32_t((x * 29 + y * 47 + 3) % 256); }

}  // namespace fixtures

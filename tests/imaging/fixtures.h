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

}  // namespace fixtures

#pragma once
// Mending the chunk CRCs of a damaged PNG file. libpng checks a chunk's CRC before anything
// else, so damage made on purpose only reaches the header, palette and pixel data behind it
// when the CRCs are right again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/bytes.h"

namespace fixtures {

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the right CRC into every complete chunk after the 8-byte signature; a file shorter
// than the signature is left alone.
inline void MendChunkCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (png.size() >= at && png.size() - at >= 12) {
    const std::size_t length = imaging::BigEndian32(&png[at]);
    if (length > png.size() - at - 12) break;
    const std::uint32_t crc = Crc32(&png[at + 4], length + 4);  // type and data
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
    at += length + 12;
  }
}

}  // namespace fixtures

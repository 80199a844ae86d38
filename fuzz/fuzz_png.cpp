// The PNG decoder on its own. Almost every mutation breaks a chunk's CRC, which libpng checks
// first, so the harness writes the right CRC into every complete chunk before decoding: the
// mutations then reach the header, palette and pixel data. Damaged CRCs stay covered by the
// loader harness, which decodes its inputs as they are.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/harness.h"
#include "imaging/decoders.h"

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void FixChunkCrcs(std::vector<std::uint8_t>& file) {
  std::size_t at = kSignatureSize;
  while (file.size() - at >= 12) {
    const std::size_t length = BigEndian32(&file[at]);
    if (length > file.size() - at - 12) break;
    const uLong crc = crc32(0, &file[at + 4], uInt(length + 4));  // type and data
    for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
    at += length + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (file.size() >= kSignatureSize) FixChunkCrcs(file);
  const imaging::DecodeResult result = fuzz::Silently([&] { return imaging::DecodePng(file); });
  if (!result.recognised && result.picture) fuzz::Fail("a picture from a file not recognised");
  fuzz::CheckPicture(result.picture);
  return 0;
}

// The PNG decoder on its own. Almost every mutation breaks a chunk's CRC, which libpng checks
// first, so the harness writes the right CRC into every complete chunk before decoding: the
// mutations then reach the header, palette and pixel data. Damaged CRCs stay covered by the
// loader harness, which decodes its inputs as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/harness.h"
#include "imaging/decoders.h"
#include "tests/png_crc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  fixtures::MendChunkCrcs(file);
  fuzz::CheckResult(fuzz::Silently([&] { return imaging::DecodePng(imaging::Input(file)); }));
  return 0;
}

// One decoder on its own, named by ZM_DECODE: the loader tries the icon reader and the
// earlier decoders first, and their checks turn most mutations away before a later one runs.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "imaging/decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckResult(
      fuzz::Silently([&] { return ZM_DECODE(imaging::Input(imaging::Bytes(data, size))); }));
  return 0;
}

// The whole picture loader: format detection and every decoder, in the editor's order.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "imaging/loader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Setup();
  imaging::EnableAllDecoders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckResult(fuzz::Silently([&] { return imaging::DecodePicture({data, size}); }));
  return 0;
}

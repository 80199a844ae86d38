#pragma once
// Access to the committed picture fixtures.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "imaging/loader.h"
#include "tests/output_redirect.h"

namespace fixtures {

inline std::string Path(const std::string& relative) {
  return std::string(ZM_FIXTURES) + "/" + relative;
}

inline std::vector<std::uint8_t> Bytes(const std::string& relative) {
  std::ifstream in(Path(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes a fixture with every decoder enabled in the editor's order.
inline imaging::DecodeResult Load(const std::string& relative) {
  imaging::EnableAllDecoders();
  return imaging::ReadPicture(Path(relative).c_str());
}

// Sends the sanitizers' own reports to a copy of stderr as it is now, so that OutputDuring
// can take over descriptors 1 and 2 while a report still reaches the terminal, as the fuzz
// harnesses do. Called once, from main().
inline void KeepSanitizerReportsVisible() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_report_fd(reinterpret_cast<void*>(std::intptr_t(dup(2))));
  // GCC links UndefinedBehaviorSanitizer as a runtime of its own with its own report file.
  // It gets a descriptor of its own too: the address sanitizer closes its one as it dies.
  if (void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    using SetReportFd = void (*)(void*);
    if (auto set = reinterpret_cast<SetReportFd>(dlsym(ubsan, "__sanitizer_set_report_fd")))
      set(reinterpret_cast<void*>(std::intptr_t(dup(2))));
    dlclose(ubsan);
  }
#endif
}

// Load() that also fails the test when anything is printed.
inline imaging::DecodeResult LoadSilently(const std::string& relative) {
  imaging::DecodeResult result;
  EXPECT_EQ(OutputDuring([&] { result = Load(relative); }), "") << relative;
  return result;
}

// Compares with 8-bit R,G,B,A per pixel, rows top first, each channel within the tolerance.
inline void ExpectRgbaPixels(const imaging::Picture& picture, const std::vector<std::uint8_t>& rgba,
                             int tolerance = 0) {
  ASSERT_EQ(rgba.size(), std::size_t(picture.width) * std::size_t(picture.height) * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(picture.width) + x) * 4];
      const std::uint32_t got = picture.row(y)[x];
      const int channels[4][2] = {{int(got >> 16 & 0xFF), p[0]},
                                  {int(got >> 8 & 0xFF), p[1]},
                                  {int(got & 0xFF), p[2]},
                                  {int(got >> 24), p[3]}};
      for (const auto& [actual, expected] : channels) {
        ASSERT_LE(std::abs(actual - expected), tolerance)
            << "pixel (" << x << ", " << y << ") is " << std::hex << got;
      }
    }
  }
}

// Whether two pictures have the same size and every pixel the same.
inline bool SamePixels(const imaging::Picture& a, const imaging::Picture& b) {
  return a.width == b.width && a.height == b.height &&
         std::equal(a.row(0), a.row(a.height), b.row(0));
}

// The pattern that common/pattern.py writes: pixel (x, y) as 0xRRGGBB, and its alpha.
inline std::uint32_t PatternRgb(int x, int y) {
  return std::uint32_t((x * 37 + y * 11) % 256) << 16 | std::uint32_t((x * 5 + y * 67) % 256) << 8 |
         std::uint32_t((x * 101 + y * 13 + 7) % 256);
}
inline std::uint32_t PatternAlpha(int x, int y) {
  return std::uint32_t((x * 29 + y * 47 + 3) % 256);
}

}  // namespace fixtures

namespace imaging {

// Refusals by name in test output.
inline void PrintTo(Refusal refusal, std::ostream* out) {
  switch (refusal) {
    case Refusal::kNone:
      *out << "kNone";
      break;
    case Refusal::kNotRecognised:
      *out << "kNotRecognised";
      break;
    case Refusal::kDamaged:
      *out << "kDamaged";
      break;
    case Refusal::kOverLimit:
      *out << "kOverLimit";
      break;
    case Refusal::kOutOfMemory:
      *out << "kOutOfMemory";
      break;
    case Refusal::kUnreadable:
      *out << "kUnreadable";
      break;
  }
}

}  // namespace imaging

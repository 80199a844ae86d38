#pragma once
// The checks that every decoder's tests run on their own fixtures: good files against their
// reference pixels, and the rows of the damaged-file tests (test_decoders.cpp) that each
// decoder's tests instantiate: damaged files that give no picture for the reason they must,
// and random or systematic damage that must never crash or print.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/decoders.h"
#include "imaging/loader.h"
#include "tests/imaging/fixtures.h"

namespace fixtures {

using imaging::Decode;
using imaging::Refusal;

// A row of a table of fixture files; test output names the row by its file.
struct FileCase {
  const char* file;
};
inline std::ostream& operator<<(std::ostream& out, const FileCase& c) {
  return out << c.file;
}

// Names each instance of a parameterised test after its row.
struct RowName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// A 19 x 11 fixture `folder/name.extension` that loads, silently, to the pixels of
// `folder/reference.rgba` (the one of the same name when `reference` is null).
struct GoodFile {
  const char* name;
  const char* reference;
  bool alpha;
  int tolerance = 0;
};
inline void ExpectGoodFile(const std::string& folder, const std::string& extension,
                           const GoodFile& good) {
  const std::optional<imaging::Picture> picture =
      LoadSilently(folder + "/" + good.name + extension).picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 11);
  EXPECT_EQ(picture->alpha, good.alpha);
  ExpectRgbaPixels(*picture,
                   Bytes(folder + "/" + (good.reference ? good.reference : good.name) + ".rgba"),
                   good.tolerance);
}

struct GoodFileCase {
  std::string name;
  std::string folder, extension;
  GoodFile file;
};
inline std::ostream& operator<<(std::ostream& out, const GoodFileCase& c) {
  return out << c.folder << "/" << c.name << c.extension;
}
// The rows of the shared test of good fixtures for one decoder's table of them.
template <std::size_t N>
std::vector<GoodFileCase> GoodFileCases(const std::string& folder, const std::string& extension,
                                        const GoodFile (&files)[N]) {
  std::vector<GoodFileCase> cases;
  for (const GoodFile& file : files) cases.push_back({file.name, folder, extension, file});
  return cases;
}
class GoodFiles : public testing::TestWithParam<GoodFileCase> {};

// The paths of a table of good files.
template <std::size_t N>
std::vector<std::string> Paths(const std::string& folder, const std::string& extension,
                               const GoodFile (&files)[N]) {
  std::vector<std::string> paths;
  for (const GoodFile& file : files) paths.push_back(folder + "/" + file.name + extension);
  return paths;
}

// A damaged or hostile fixture that gives no picture, loaded or decoded by `decode` alone,
// silently, and why: all but not recognised stop the search for a format.
struct BadFile {
  const char* name;
  Refusal refusal;
};
struct BadFileCase {
  std::string name;
  std::string path;
  Decode decode;
  Refusal refusal;
};
inline std::ostream& operator<<(std::ostream& out, const BadFileCase& c) {
  return out << c.path;
}
// The rows of the shared test of damaged fixtures for one decoder's table of them, found at
// `prefix` + name + `extension`.
template <std::size_t N>
std::vector<BadFileCase> BadFileCases(Decode decode, const std::string& prefix,
                                      const std::string& extension, const BadFile (&files)[N]) {
  std::vector<BadFileCase> cases;
  for (const BadFile& file : files) {
    cases.push_back({file.name, prefix + file.name + extension, decode, file.refusal});
  }
  return cases;
}
class BadFiles : public testing::TestWithParam<BadFileCase> {};

// Damage done to fixtures of one decoder, never to their first `keep` bytes: each damaged
// copy, decoded by `decode`, gives a picture or none and prints nothing; `check` looks at
// each picture.
struct Damage {
  enum Kind {
    kRandomBits,   // `rounds` times one to four flipped bits, every fifth time also cut short
    kEveryByte,    // each byte in turn xor 0x5A
    kEveryPrefix,  // cut short at every length
  };
  const char* name;
  Kind kind;
  Decode decode;
  std::vector<std::string> files;
  std::size_t keep = 0;
  std::function<void(const imaging::Picture&)> check = {};
  std::uint32_t seed = 0;  // of the random damage
  int rounds = 0;
  // May repair a file after random damage.
  std::function<void(int round, std::vector<std::uint8_t>& file)> mend = {};
};
inline std::ostream& operator<<(std::ostream& out, const Damage& damage) {
  return out << damage.name;
}
class DamagedCopies : public testing::TestWithParam<Damage> {};

// The whole loader as one decoder: every decoder enabled and tried in the editor's order.
inline imaging::DecodeResult DecodeWithEveryDecoder(const imaging::Input& file) {
  imaging::EnableAllDecoders();
  return imaging::DecodePicture(file);
}

// For the check of damage that must give no picture.
inline void NoPictureExpected(const imaging::Picture&) {
  ADD_FAILURE() << "a picture from damaged data";
}

// `decode` on bytes in memory, failing the test when anything is printed.
inline imaging::DecodeResult DecodeSilently(Decode decode, const std::vector<std::uint8_t>& file) {
  imaging::DecodeResult result;
  EXPECT_EQ(OutputDuring([&] { result = decode(imaging::Input(file)); }), "");
  return result;
}

// `decode` on a fixture file, failing the test when anything is printed.
inline imaging::DecodeResult DecodeFixture(Decode decode, const std::string& relative) {
  return DecodeSilently(decode, Bytes(relative));
}

// The largest difference of any channel from reference rows of 8-bit R,G,B (channels 3) or
// R,G,B,A (channels 4).
inline int MaxDifference(const imaging::Picture& picture, const std::vector<std::uint8_t>& rows,
                         int channels) {
  int worst = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.row(y)[x];
      const std::size_t at =
          (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * std::size_t(channels);
      const int got[4] = {int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF,
                          int(pixel >> 24)};
      for (int c = 0; c < channels; ++c)
        worst = std::max(worst, std::abs(got[c] - int(rows[at + std::size_t(c)])));
    }
  }
  return worst;
}

}  // namespace fixtures

#pragma once
// The checks that every decoder's tests run on their own fixtures: good files against their
// reference pixels, damaged files that give no picture, and random or systematic damage that
// must never crash or print.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/decoders.h"
#include "imaging/loader.h"
#include "tests/imaging/fixtures.h"

namespace fixtures {

using Decode = imaging::DecodeResult (*)(const imaging::Input&);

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
      LoadSilently(folder + "/" + good.name + extension);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 11);
  EXPECT_EQ(picture->alpha, good.alpha);
  ExpectRgbaPixels(*picture,
                   Bytes(folder + "/" + (good.reference ? good.reference : good.name) + ".rgba"),
                   good.tolerance);
}

// The paths of a table of good files.
template <std::size_t N>
std::vector<std::string> Paths(const std::string& folder, const std::string& extension,
                               const GoodFile (&files)[N]) {
  std::vector<std::string> paths;
  for (const GoodFile& file : files) paths.push_back(folder + "/" + file.name + extension);
  return paths;
}

// A damaged fixture that gives no picture, loaded or decoded by `decode` alone, silently;
// `recognised` tells whether that decoder takes it (and so stops the search for a format).
struct BadFile {
  const char* name;
  bool recognised;
};
inline void ExpectBadFile(const std::string& path, Decode decode, bool recognised) {
  EXPECT_FALSE(LoadSilently(path));
  const std::vector<std::uint8_t> bytes = Bytes(path);
  imaging::DecodeResult result;
  EXPECT_EQ(OutputDuring([&] { result = decode(imaging::Input(bytes)); }), "") << path;
  EXPECT_EQ(result.recognised, recognised) << path;
  EXPECT_FALSE(result.picture) << path;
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

// Random damage to each file: `rounds` times one to four flipped bits past the first `keep`
// bytes, every fifth time also cut short there. `mend` may then repair a damaged file. The
// whole loader gives a picture or none and prints nothing; `check` looks at each picture.
struct RandomDamage {
  std::uint32_t seed;
  int rounds;
  std::size_t keep;
  std::function<void(int round, std::vector<std::uint8_t>& file)> mend = {};
  std::function<void(const imaging::Picture&)> check = {};
};
inline void ExpectRandomDamageSurvived(const std::vector<std::string>& paths,
                                       const RandomDamage& damage) {
  std::mt19937 random(damage.seed);
  imaging::EnableAllDecoders();
  const std::size_t keep = damage.keep;
  for (const std::string& path : paths) {
    const std::vector<std::uint8_t> original = Bytes(path);
    for (int round = 0; round < damage.rounds; ++round) {
      std::vector<std::uint8_t> file = original;
      const int flips = 1 + int(random() % 4);
      for (int i = 0; i < flips; ++i)
        file[keep + random() % (file.size() - keep)] ^= 1u << random() % 8;
      if (round % 5 == 0) file.resize(keep + random() % (file.size() - keep));
      if (damage.mend) damage.mend(round, file);
      std::optional<imaging::Picture> picture;
      ASSERT_EQ(OutputDuring([&] { picture = imaging::DecodePicture(file); }), "")
          << path << " round " << round;
      if (picture && damage.check) damage.check(*picture);
    }
  }
}

// Every prefix of each file, the empty one included, decoded by `decode` alone: never a
// crash, never a word, and no picture, since data that ends early is damage.
inline void ExpectNoPictureFromAnyPrefix(Decode decode, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::vector<std::uint8_t> whole = Bytes(path);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(size));
      EXPECT_FALSE(DecodeSilently(decode, part).picture) << path << ", " << size << " bytes";
    }
  }
}

// Each byte of each file from `first` on damaged in turn (xor 0x5A) and decoded by `decode`
// alone, silently; `check` looks at each picture.
inline void ExpectEveryDamagedByteSurvived(
    Decode decode, const std::vector<std::string>& paths, std::size_t first,
    const std::function<void(const imaging::Picture&, const std::string& where)>& check) {
  for (const std::string& path : paths) {
    const std::vector<std::uint8_t> whole = Bytes(path);
    for (std::size_t at = first; at < whole.size(); ++at) {
      std::vector<std::uint8_t> file = whole;
      file[at] ^= 0x5A;
      const imaging::DecodeResult result = DecodeSilently(decode, file);
      if (result.picture) check(*result.picture, path + ", byte " + std::to_string(at));
    }
  }
}

}  // namespace fixtures

// Tinting the pixels inside a region of areas.
#include <random>
#include <utility>
#include <vector>

#include "tests/zonemap/zonemap_test.h"
#include "zonemap/internal/tint.h"

namespace {

using zonemap_test::Box;
using zonemap_test::Circle;

// The alpha is already 0xFF, so tinting leaves it alone. Each colour has room for a step of up to
// 155 before it would clamp, which the exact comparison in the region test relies on.
constexpr std::uint32_t kGrey = 0xFF646464;  // 100, 100, 100

imaging::Picture Grey(int width, int height) {
  imaging::Picture picture = *imaging::AllocatePicture(width, height, false);
  std::fill_n(picture.pixels.get(), width * height, kGrey);
  return picture;
}

// The pixels that differ from grey, as (x, y) pairs.
std::set<std::pair<int, int>> Changed(const imaging::Picture& picture) {
  // Whole pixels are compared, alpha included. Being a set, the result does not depend on scan
  // order and can be compared directly with the one from Expected.
  std::set<std::pair<int, int>> changed;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.row(y)[x] != kGrey) changed.insert({x, y});
    }
  }
  return changed;
}

// The pixels the containment test puts inside at least one area, within the picture.
std::set<std::pair<int, int>> Expected(const imaging::Picture& picture,
                                       const std::vector<ZonemapArea>& areas) {
  // This is the slow reference: every pixel of the picture is put to Contains for every area. A
  // pixel inside two areas enters the set once, and parts of an area beyond the edges are never
  // asked about.
  std::set<std::pair<int, int>> inside;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      for (const ZonemapArea& a : areas) {
        if (zonemap::Contains(a, x, y)) inside.insert({x, y});
      }
    }
  }
  return inside;
}

std::vector<const ZonemapArea*> Pointers(const std::vector<ZonemapArea>& areas) {
  // The pointers refer to the caller's elements, so that vector must outlive the result and must
  // not be resized while it is in use.
  std::vector<const ZonemapArea*> pointers;
  pointers.reserve(areas.size());
  for (const ZonemapArea& a : areas) pointers.push_back(&a);
  return pointers;
}

// The name also becomes part of the test's name, so two cases must still differ once their
// punctuation and spaces have become underscores.
struct RegionCase {
  const char* name;
  std::vector<ZonemapArea> areas;
};

class Regions : public ::testing::TestWithParam<RegionCase> {};

// Whatever the areas, exactly the pixels inside one of them change, each by the step once.
TEST_P(Regions, TintExactlyThePixelsInsideOnce) {
  imaging::Picture picture = Grey(40, 30);
  const std::vector<ZonemapArea>& areas = GetParam().areas;
  // All areas go into one call, because only then can overlaps count once. Tinting by 40 area by
  // area would take "same box twice" from 100 to 180 instead of 140.
  zonemap::TintAreas(picture, Pointers(areas), zonemap::kTintStep);
  const auto expected = Expected(picture, areas);
  EXPECT_EQ(Changed(picture), expected);
  // Multiplying by 0x010101 puts the step into all three colour bytes: 40 gives 0x282828, with no
  // carry between channels from grey. For areas wholly outside the picture the set is empty, and
  // the comparison above is the whole check.
  for (auto [x, y] : expected)
    ASSERT_EQ(picture.row(y)[x], 0xFF646464u + zonemap::kTintStep * 0x010101u) << x << "," << y;
}

// Sizes and positions are chosen against the 40 x 30 picture. A box's outline is not inside it:
// Box(10, 10, 5, 3) holds columns 11 to 14 and rows 11 to 12, and a box of width 1 holds nothing.
// The huge circle has a radius for which centre plus radius no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Tint, Regions,
    ::testing::Values(
        RegionCase{"box", {Box(10, 10, 5, 3)}},
        RegionCase{"thin and negative boxes", {Box(5, 5, 1, 9), Box(20, 20, -5, 4)}},
        RegionCase{"circle", {Circle(10, 10, 5)}},
        RegionCase{"radius 0 and negative", {Circle(3, 3, 0), Circle(20, 20, -2)}},
        RegionCase{"circle over the edges", {Circle(0, 29, 7), Circle(45, 5, 9)}},
        RegionCase{"box over the edges", {Box(-10, -10, 25, 100)}},
        RegionCase{"overlapping box and circle", {Box(5, 5, 20, 15), Circle(20, 15, 8)}},
        RegionCase{"same box twice", {Box(2, 2, 9, 9), Box(2, 2, 9, 9)}},
        RegionCase{"outside the picture", {Box(100, 100, 10, 10), Circle(-50, -50, 20)}},
        RegionCase{"huge circle", {Circle(20, 15, 2147483647)}},
        RegionCase{"many overlapping",
                   {Box(0, 0, 30, 20), Circle(10, 10, 6), Box(5, 5, 3, 30), Circle(30, 20, 12),
                    Box(-5, 12, 60, 2), Box(20, 0, 1, 30), Circle(25, 5, 0), Box(8, 8, 20, 3),
                    Circle(0, 0, 9), Box(35, 25, 10, 10)}},
        RegionCase{"other type", {{.x = 0, .y = 0, .height = 30, .width = 40, .type = 5}}}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores here. The cast is needed because
      // isalnum is undefined for negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Tint, ChannelsClampBetweenOneAnd255) {
  struct Case {
    int amount;
    std::uint8_t from, to;
  };
  // The pairs sit on and beyond each limit: 215 + 40 is exactly 255, 230 + 40 is cut to 255, 41 -
  // 40 is exactly 1, and 30 - 40 is raised to 1. Even an amount of 0 lifts a channel from 0 to 1.
  const Case cases[] = {{40, 0, 40},  {40, 100, 140}, {40, 215, 255}, {40, 230, 255},
                        {-40, 30, 1}, {-40, 41, 1},   {-40, 100, 60}, {0, 0, 1},
                        {0, 77, 77},  {0, 255, 255}};
  for (const Case& c : cases) {
    imaging::Picture picture = *imaging::AllocatePicture(3, 3, true);
    std::fill_n(picture.pixels.get(), 9, imaging::Argb(0x42, c.from, c.from, c.from));
    const ZonemapArea box = Box(0, 0, 2, 2);  // covers (1, 1) only
    zonemap::TintAreas(picture, {&box}, c.amount);
    EXPECT_EQ(picture.row(1)[1], imaging::Argb(zonemap::kTintedAlpha, c.to, c.to, c.to))
        << c.amount << " on " << int(c.from);
    // The corner lies on the box's outline, so it must keep both its colour and its low alpha.
    EXPECT_EQ(picture.row(0)[0], imaging::Argb(0x42, c.from, c.from, c.from));
  }
}

// A tinted pixel is at least half opaque, so that an area shows over transparent pixels; a
// more opaque one keeps its alpha. Short and long runs take different paths.
TEST(Tint, AlphaRisesToTheTintedFloorOnly) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0x00, 0x80}, {0x01, 0x80}, {0x7F, 0x80}, {0x80, 0x80}, {0x81, 0x81}, {0xFF, 0xFF}};
  for (const auto& [from, to] : cases) {
    for (int width : {3, 40}) {
      imaging::Picture picture = *imaging::AllocatePicture(width, 3, true);
      // The colours stay far from both clamps, 10, 20, 30 becoming 50, 60, 70, so only the alpha
      // rule varies between cases.
      std::fill_n(picture.pixels.get(), 3 * width, imaging::Argb(from, 10, 20, 30));
      const ZonemapArea box = Box(-1, 0, width + 1, 2);  // row 1, every column
      zonemap::TintAreas(picture, {&box}, 40);
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(picture.row(1)[x], imaging::Argb(to, 50, 60, 70))
            << "alpha " << from << ", width " << width << ", column " << x;
        ASSERT_EQ(picture.row(0)[x], imaging::Argb(from, 10, 20, 30));
      }
    }
  }
}

// Long runs go through the vectorised path: every channel value, every amount, alpha kept
// from the floor up.
TEST(Tint, LongRunsFollowTheSameRule) {
  for (int amount : {40, -40, 0}) {
    // 256 columns take each channel through all its values. The odd length leaves a remainder
    // after any even-sized group of pixels, so the end of a run is covered too.
    imaging::Picture picture = *imaging::AllocatePicture(259, 1, true);
    for (int x = 0; x < 259; ++x) {
      picture.row(0)[x] = imaging::Argb(std::uint32_t(x * 7) & 0xFF, std::uint32_t(x) & 0xFF,
                                        std::uint32_t(255 - x % 256), std::uint32_t(x * 3) & 0xFF);
    }
    // Tinting works in place, so the old values have to be copied first.
    const std::vector<std::uint32_t> before(picture.row(0), picture.row(0) + 259);
    const ZonemapArea box = Box(-1, -1, 261, 2);
    zonemap::TintAreas(picture, {&box}, amount);
    for (int x = 0; x < 259; ++x) {
      const std::uint32_t was = before[std::size_t(x)], now = picture.row(0)[x];
      ASSERT_EQ(now >> 24, std::max(was >> 24, zonemap::kTintedAlpha));
      for (int shift : {0, 8, 16}) {
        const int channel = int((was >> shift) & 0xFF);
        ASSERT_EQ(int((now >> shift) & 0xFF), std::clamp(channel + amount, 1, 255))
            << "amount " << amount << " at " << x;
      }
    }
  }
}

// Each vector path this processor runs, and the one TintRun takes, against the portable
// one: random runs, misaligned and of every short length, over channels at and beside both
// clamps, for amounts up to a whole channel either way. Pixels outside the run stay as they
// were.
TEST(Tint, VectorAndPortablePathsAgree) {
  std::vector<std::pair<const char*, zonemap::TintRunFunction>> paths = zonemap::VectorTintRuns();
  // This entry is tested even if the list of vector paths is empty.
  paths.emplace_back("chosen", zonemap::TintRun);
  for (const auto& [name, run] : paths) {
    SCOPED_TRACE(name);
    // Seeded afresh for each path, so every path meets the same data and a failure can be
    // repeated.
    std::mt19937 random(13);
    const std::uint8_t edges[] = {0, 1, 2, 39, 40, 41, 214, 215, 216, 253, 254, 255};
    const auto channel = [&] {
      return random() % 2 ? edges[random() % std::size(edges)] : std::uint8_t(random());
    };
    std::vector<int> amounts = {-255, -254, -41, -40, -39, -1, 0, 1, 39, 40, 41, 254, 255};
    // The remainder is 0 to 510, giving amounts from -255 to 255.
    for (int i = 0; i < 20; ++i) amounts.push_back(int(random() % 511) - 255);
    constexpr std::size_t kLength = 300;
    for (const int amount : amounts) {
      for (int round = 0; round < 40; ++round) {
        std::vector<std::uint32_t> vector(kLength);
        for (std::uint32_t& p : vector)
          p = imaging::Argb(channel(), channel(), channel(), channel());
        // Copied before the run, so both paths start from the same pixels.
        std::vector<std::uint32_t> portable = vector;
        const std::size_t from = random() % 17;
        // The run ends at or before the end of the buffer and may be empty, so a path must also
        // accept a count of 0.
        const std::size_t count = random() % (kLength - from + 1);
        run(vector.data() + from, std::int64_t(count), amount);
        zonemap::TintRunPortable(portable.data() + from, std::int64_t(count), amount);
        // Whole buffers are compared, which also catches a write before or after the run.
        ASSERT_EQ(vector, portable) << "amount " << amount << ", " << count << " from " << from;
      }
    }
  }
}

TEST(Tint, AmountFollowsTheTintMode) {
  EXPECT_EQ(zonemap::TintAmount(1), 40);
  EXPECT_EQ(zonemap::TintAmount(-1), -40);
  // A mode is not an amount: 40 gives 0 like any other unknown mode.
  for (int other : {0, 2, -2, 40}) EXPECT_EQ(zonemap::TintAmount(other), 0);
}

}  // namespace

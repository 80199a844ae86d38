// Reading picture files that change while they are read: truncated, rewritten, growing,
// replaced or deleted at an exact moment of the reading. The loader must give a picture of
// one state the file was in, or none, never a signal, and name the version it decoded, for
// a bounded number of readings of what its decoders read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "imaging/file_identity.h"
#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "tests/file_faults.h"
#include "tests/imaging/fixtures.h"

namespace {

// More than one read's worth, so that a change can fall between two reads.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// A 24-bit BMP of one colour, 600 x 700 pixels: 1.26 MB. A cut-short copy still gives a
// picture (the rows it lacks are black), so each truncated state has pixels to compare.
std::string Bmp(std::uint32_t rgb) {
  constexpr int kWidth = 600, kHeight = 700;
  constexpr std::uint32_t kData = kWidth * 3 * kHeight;
  std::string file = "BM";
  const auto u16 = [&file](std::uint32_t v) {
    file += char(v & 0xFF), file += char(v >> 8 & 0xFF);
  };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(54 + kData), u32(0), u32(54);
  u32(40), u32(kWidth), u32(kHeight), u16(1), u16(24), u32(0), u32(kData);
  u32(0), u32(0), u32(0), u32(0);
  for (int i = 0; i < kWidth * kHeight; ++i)
    file += {char(rgb & 0xFF), char(rgb >> 8 & 0xFF), char(rgb >> 16 & 0xFF)};
  return file;
}

// A 700 x 600 PNG of noise, stored without compression: 1.26 MB, the same size for every
// seed. A copy whose bytes come from two of them fails its chunk checksums and holds no picture.
std::string NoisePng(unsigned seed) {
  QImage image(700, 600, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", /*quality=*/100);
  return bytes.toStdString();
}

const std::string& Noise1() {
  static const std::string bytes = NoisePng(1);
  return bytes;
}
const std::string& Noise2() {
  static const std::string bytes = NoisePng(2);
  return bytes;
}

const std::string& Red() {
  static const std::string bytes = Bmp(0xFF0000);
  return bytes;
}
const std::string& Blue() {
  static const std::string bytes = Bmp(0x0000FF);
  return bytes;
}

void Truncate(const std::string& path, std::size_t size) {
  ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
}

// Overwrites the file's bytes in place, without truncating it first.
void Overwrite(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

void Append(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

void Replace(const std::string& path, const std::string& bytes) {
  file_faults::Rewrite(path + ".new", "");
  Append(path + ".new", bytes);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

bool SamePicture(const std::optional<imaging::Picture>& a,
                 const std::optional<imaging::Picture>& b) {
  if (!a || !b) return !a && !b;
  return a->width == b->width && a->height == b->height && a->alpha == b->alpha &&
         std::equal(a->pixels.get(), a->pixels.get() + std::size_t(a->width) * a->height,
                    b->pixels.get());
}

// Which version of the file the loader must name: the one the path names now, or one of
// the first file, which the path no longer names.
enum class Version { kNow, kGone };

struct Fault {
  const char* name;
  std::string initial;
  std::function<void(const std::string& path)> arm;
  std::function<std::string()> shown;  // the state whose picture the loader must give
  Version version;
  bool keepTimestamps = false;  // the change leaves the file's timestamps as they were
};

// The arming of a change made to the file at `path` once it is open, or just before the
// read at kReadBytes.
using Change = void (*)(const std::string& path);
std::function<void(const std::string&)> AfterOpen(Change change) {
  return [change](const std::string& path) {
    file_faults::AfterOpen(path, [change, path] { change(path); });
  };
}
std::function<void(const std::string&)> WhileRead(Change change) {
  return [change](const std::string& path) {
    file_faults::BeforeReadAt(path, kReadBytes, [change, path] { change(path); });
  };
}

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.name;
}

class FileFaults : public testing::TestWithParam<Fault> {
 protected:
  void SetUp() override { imaging::EnableAllDecoders(); }
  void TearDown() override { file_faults::Clear(); }
};

TEST_P(FileFaults, GivesThePictureOfOneStateOfTheFile) {
  const Fault& fault = GetParam();
  const std::string path = testing::TempDir() + "/changing_" + fault.name + ".bmp";
  file_faults::Rewrite(path, fault.initial);
  const std::optional<imaging::FileIdentity> first = imaging::Identify(path.c_str());
  ASSERT_TRUE(first);

  fault.arm(path);
  if (fault.keepTimestamps) file_faults::KeepTimestamps(path);
  std::optional<imaging::Picture> picture;
  imaging::FileVersion read;
  EXPECT_EQ(
      fixtures::OutputDuring([&] { picture = imaging::ReadPicture(path.c_str(), &read).picture; }),
      "");
  ASSERT_GT(file_faults::Changes(), 0) << "the file was never changed during the reading";

  const std::string state = fault.shown();
  const std::optional<imaging::Picture> expected =
      imaging::DecodePicture(
          imaging::Bytes(reinterpret_cast<const std::uint8_t*>(state.data()), state.size()))
          .picture;
  ASSERT_TRUE(expected) << "each state of these files holds a picture";
  ASSERT_TRUE(picture);
  EXPECT_TRUE(SamePicture(picture, expected));
  if (fault.keepTimestamps) {
    EXPECT_EQ(read.identity.inode, first->inode);  // stat() sees the timestamps that moved
  } else if (fault.version == Version::kNow) {
    EXPECT_EQ(imaging::Identify(path.c_str()), read.identity);
  } else {
    EXPECT_EQ(read.identity.inode, first->inode);
    EXPECT_NE(imaging::Identify(path.c_str()), read.identity);
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Reading, FileFaults,
    testing::Values(
        Fault{"truncated_after_open", Red(), AfterOpen([](auto& path) { Truncate(path, 5000); }),
              [] { return Red().substr(0, 5000); }, Version::kNow},
        Fault{"truncated_while_read", Red(), WhileRead([](auto& path) { Truncate(path, 5000); }),
              [] { return Red().substr(0, 5000); }, Version::kNow},
        Fault{"rewritten_after_open", Red(),
              AfterOpen([](auto& path) { file_faults::Rewrite(path, Blue()); }),
              [] { return Blue(); }, Version::kNow},
        Fault{"rewritten_while_read", Red(),
              WhileRead([](auto& path) { file_faults::Rewrite(path, Blue()); }),
              [] { return Blue(); }, Version::kNow},
        Fault{"overwritten_in_place_while_read", Red(),
              WhileRead([](auto& path) { Overwrite(path, Blue()); }), [] { return Blue(); },
              Version::kNow},
        // Rewritten within one step of the timestamps' clock: only the content tells.
        Fault{"overwritten_while_read_timestamps_unmoved", Red(),
              WhileRead([](auto& path) { Overwrite(path, Blue()); }), [] { return Blue(); },
              Version::kNow, true},
        // Read half from each: no picture, which must not pass for the file's.
        Fault{"png_overwritten_while_read_timestamps_unmoved", Noise1(),
              WhileRead([](auto& path) { Overwrite(path, Noise2()); }), [] { return Noise2(); },
              Version::kNow, true},
        Fault{"growing_while_read", Red().substr(0, kReadBytes + 4096),
              WhileRead([](auto& path) { Append(path, Red().substr(kReadBytes + 4096)); }),
              [] { return Red(); }, Version::kNow},
        Fault{"replaced_while_read", Red(), WhileRead([](auto& path) { Replace(path, Blue()); }),
              [] { return Red(); }, Version::kGone},
        Fault{"deleted_while_read", Red(),
              WhileRead([](auto& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }),
              [] { return Red(); }, Version::kGone}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that changes before every read never gives a picture of a state it never held.
TEST(FileFaultsWithoutEnd, AFileStillBeingWrittenGivesNoPicture) {
  imaging::EnableAllDecoders();
  const std::string path = testing::TempDir() + "/still_written.bmp";
  file_faults::Rewrite(path, Red());
  file_faults::BeforeReadAt(
      path, 0, [path] { Append(path, "x"); }, /*every=*/true);
  imaging::DecodeResult result;
  EXPECT_EQ(fixtures::OutputDuring([&] { result = imaging::ReadPicture(path.c_str()); }), "");
  file_faults::Clear();
  EXPECT_GT(file_faults::Changes(), 1);
  EXPECT_FALSE(result.picture);
  EXPECT_EQ(result.refusal, imaging::Refusal::kUnreadable);
  std::remove(path.c_str());
}

// A file another program is still writing when the reading begins, a piece before every read
// for 100 ms: the reader waits for it, and gives the picture the file holds at the end.
TEST(FileFaultsWithoutEnd, AFileWrittenForAMomentGivesItsPicture) {
  imaging::EnableAllDecoders();
  const std::string path = testing::TempDir() + "/written_for_a_moment.bmp";
  file_faults::Rewrite(path, Red());
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  file_faults::BeforeReadAt(
      path, 0,
      [path, end] {
        if (std::chrono::steady_clock::now() < end) Append(path, "x");
      },
      /*every=*/true);
  std::optional<imaging::Picture> picture;
  EXPECT_EQ(fixtures::OutputDuring([&] { picture = imaging::ReadPicture(path.c_str()).picture; }),
            "");
  file_faults::Clear();
  EXPECT_GT(file_faults::Changes(), 1);
  const std::optional<imaging::Picture> red =
      imaging::DecodePicture(
          imaging::Bytes(reinterpret_cast<const std::uint8_t*>(Red().data()), Red().size()))
          .picture;
  EXPECT_TRUE(SamePicture(picture, red));
  std::remove(path.c_str());
}

// The wall clock of the reading code, moved by the tests below instead of waiting.
timespec fake_now{};
timespec FakeNow() {
  return fake_now;
}

std::string FixtureBytes(const std::string& relative) {
  const std::vector<std::uint8_t> bytes = fixtures::Bytes(relative);
  return {bytes.begin(), bytes.end()};
}

// The wall clock against the file's last change when it is read.
enum class Clock {
  kJustChanged,
  kDayLater,
  kMinuteBehind,  // the file's times lie a minute ahead, as a network server's may
};

// Reading a file as it changes, or as it is: the picture of the version it must be, or none,
// for a bounded number of readings of what its decoders read, and then a look at it.
struct ReadCase {
  const char* name;
  std::string initial;
  std::uint64_t padTo = 0;  // zeros after the picture up to this length, as a hole
  Clock clock = Clock::kJustChanged;
  std::function<void(const std::string& path)> arm = {};  // the change; none: unchanged
  bool keepTimestamps = false;
  std::function<std::string()> shown = {};  // the state whose picture must come; none: no picture
  int readings = 1;                         // at most this many readings of what the decoders read
  imaging::VersionMatch look = imaging::VersionMatch::kSameIdentity;  // right after
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;

std::string Jpeg() {
  return FixtureBytes("jpeg/baseline_420.jpg");
}

class VersionsRead : public testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override {
    imaging::EnableAllDecoders();
    imaging::SetWallClockForTesting(FakeNow);
  }
  void TearDown() override {
    imaging::SetWallClockForTesting(nullptr);
    file_faults::Clear();
    std::remove(path_.c_str());
  }
  // Sets the clock against the file's last change.
  void SetClock(Clock clock) {
    const std::optional<imaging::FileIdentity> identity = imaging::Identify(path_.c_str());
    ASSERT_TRUE(identity);
    fake_now = identity->changed;
    fake_now.tv_sec += clock == Clock::kDayLater       ? 24 * 3600
                       : clock == Clock::kMinuteBehind ? -60
                                                       : 0;
  }
  // The bytes of one reading of what the decoders read of the file as it is, changed long ago.
  std::uint64_t OneReading() {
    file_faults::Clear();
    SetClock(Clock::kDayLater);
    file_faults::Watch(path_);
    imaging::ReadPicture(path_.c_str());
    const std::uint64_t bytes = file_faults::BytesRead();
    file_faults::Clear();
    return bytes;
  }
  std::string path_ = testing::TempDir() + "/version_" + GetParam().name;
};

TEST_P(VersionsRead, GiveOneVersionForBoundedReadings) {
  const ReadCase& c = GetParam();
  file_faults::Rewrite(path_, c.initial);
  if (c.padTo > 0) {
    ASSERT_EQ(::truncate(path_.c_str(), off_t(c.padTo)), 0);
  }
  const std::uint64_t first = OneReading();
  ASSERT_GT(first, 0u);

  SetClock(c.clock);
  if (c.arm) {
    c.arm(path_);
  } else {
    file_faults::Watch(path_);
  }
  if (c.keepTimestamps) file_faults::KeepTimestamps(path_);
  imaging::DecodeResult result;
  imaging::FileVersion version;
  EXPECT_EQ(fixtures::OutputDuring([&] { result = imaging::ReadPicture(path_.c_str(), &version); }),
            "");
  const std::optional<imaging::Picture>& picture = result.picture;
  if (c.arm) {
    EXPECT_GT(file_faults::Changes(), 0) << "the file was never changed";
  }
  const std::uint64_t loaded = file_faults::BytesRead();
  std::optional<imaging::VersionMatch> look;
  if (picture) look = imaging::MatchFileVersion(path_.c_str(), version);
  const std::uint64_t looked = file_faults::BytesRead() - loaded;

  // A reading of either state the file was in; for a padded file, a few hundred kilobytes of
  // its gigabyte.
  const std::uint64_t once = std::max(first, OneReading());
  EXPECT_LE(loaded, std::uint64_t(c.readings) * once);
  if (!c.shown) {  // changed at every reading
    EXPECT_FALSE(picture);
    EXPECT_EQ(result.refusal, imaging::Refusal::kUnreadable);
    return;
  }
  const std::string state = c.shown();
  const std::optional<imaging::Picture> expected =
      imaging::DecodePicture(
          imaging::Bytes(reinterpret_cast<const std::uint8_t*>(state.data()), state.size()))
          .picture;
  ASSERT_TRUE(expected && picture);
  EXPECT_TRUE(SamePicture(picture, expected));
  EXPECT_EQ(look, c.look);
  const bool compared =
      c.look == imaging::VersionMatch::kSameBytes || c.look == imaging::VersionMatch::kChangedBytes;
  EXPECT_LE(looked, compared ? once : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reading, VersionsRead,
    testing::Values(
        ReadCase{.name = "padded_just_changed",
                 .initial = Jpeg(),
                 .padTo = kGigabyte,
                 .shown = Jpeg,
                 .readings = 2,
                 .look = imaging::VersionMatch::kSameBytes},
        ReadCase{.name = "padded_changed_long_ago",
                 .initial = Jpeg(),
                 .padTo = kGigabyte,
                 .clock = Clock::kDayLater,
                 .shown = Jpeg,
                 .readings = 1,
                 .look = imaging::VersionMatch::kSameIdentity},
        // Recent for as long as the clock lags: one more reading at every look, never more.
        ReadCase{.name = "padded_times_ahead_of_the_clock",
                 .initial = Jpeg(),
                 .padTo = kGigabyte,
                 .clock = Clock::kMinuteBehind,
                 .shown = Jpeg,
                 .readings = 2,
                 .look = imaging::VersionMatch::kSameBytes},
        // The bytes the decoders read are unchanged: one check, and the picture stands.
        ReadCase{.name = "png_appended_to_after_open",
                 .initial = FixtureBytes("png/rgb8.png"),
                 .arm = AfterOpen([](auto& path) { Append(path, "more"); }),
                 .shown = [] { return FixtureBytes("png/rgb8.png"); },
                 .readings = 2,
                 .look = imaging::VersionMatch::kSameBytes},
        ReadCase{.name = "padded_appended_to_before_every_read",
                 .initial = Jpeg(),
                 .padTo = kGigabyte,
                 .arm =
                     [](const std::string& path) {
                       file_faults::BeforeReadAt(
                           path, 0, [path] { Append(path, "x"); }, /*every=*/true);
                     },
                 .shown = Jpeg,
                 .readings = 2,
                 .look = imaging::VersionMatch::kChangedBytes},
        ReadCase{.name = "overwritten_while_read_timestamps_unmoved",
                 .initial = Red(),
                 .arm = WhileRead([](auto& path) { Overwrite(path, Blue()); }),
                 .keepTimestamps = true,
                 .shown = Blue,
                 .readings = 3,
                 .look = imaging::VersionMatch::kSameBytes},
        ReadCase{.name = "replaced_while_read",
                 .initial = Red(),
                 .arm = WhileRead([](auto& path) { Replace(path, Blue()); }),
                 .shown = Red,
                 .readings = 2,
                 .look = imaging::VersionMatch::kChanged},
        ReadCase{.name = "truncated_while_read",
                 .initial = Red(),
                 .arm = WhileRead([](auto& path) { Truncate(path, 5000); }),
                 .shown = [] { return Red().substr(0, 5000); },
                 .readings = 3,
                 .look = imaging::VersionMatch::kSameBytes},
        // A picture whose decoder learns where the file ends cannot stand once it grew.
        ReadCase{.name = "bmp_appended_to_before_every_read",
                 .initial = Red(),
                 .arm =
                     [](const std::string& path) {
                       file_faults::BeforeReadAt(
                           path, 0, [path] { Append(path, "x"); }, /*every=*/true);
                     },
                 .readings = 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

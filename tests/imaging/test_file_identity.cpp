// Reading picture files that change while they are read: truncated, rewritten, growing,
// replaced or deleted at an exact moment of the reading. The loader must give a picture of
// one state the file was in, or none, never a signal, and name the version it decoded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "imaging/file_identity.h"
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
  EXPECT_EQ(fixtures::OutputDuring([&] { picture = imaging::ReadPicture(path.c_str(), &read); }),
            "");
  ASSERT_GT(file_faults::Changes(), 0) << "the file was never changed during the reading";

  const std::string state = fault.shown();
  const std::optional<imaging::Picture> expected = imaging::DecodePicture(
      imaging::Bytes(reinterpret_cast<const std::uint8_t*>(state.data()), state.size()));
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
  std::optional<imaging::Picture> picture;
  EXPECT_EQ(fixtures::OutputDuring([&] { picture = imaging::ReadPicture(path.c_str()); }), "");
  file_faults::Clear();
  EXPECT_GT(file_faults::Changes(), 1);
  EXPECT_FALSE(picture);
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
  EXPECT_EQ(fixtures::OutputDuring([&] { picture = imaging::ReadPicture(path.c_str()); }), "");
  file_faults::Clear();
  EXPECT_GT(file_faults::Changes(), 1);
  const std::optional<imaging::Picture> red = imaging::DecodePicture(
      imaging::Bytes(reinterpret_cast<const std::uint8_t*>(Red().data()), Red().size()));
  EXPECT_TRUE(SamePicture(picture, red));
  std::remove(path.c_str());
}

// Hashing a file a piece at a time gives what hashing it whole gives, for files of several
// pieces, and nothing for what is not a readable regular file.
TEST(ReadAndHashFile, MatchesTheHashOfTheWholeFile) {
  const std::string path = testing::TempDir() + "/hashed.bmp";
  for (const std::string& content : {std::string(), Red().substr(0, 100), Red(), Blue()}) {
    file_faults::Rewrite(path, content);
    imaging::ContentHasher whole;
    whole.Add({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    bool recent = false;
    const std::optional<imaging::FileVersion> hashed =
        imaging::ReadAndHashFile(path.c_str(), &recent);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->identity, imaging::Identify(path.c_str()));
    EXPECT_EQ(hashed->recentHash, whole.Value());
    EXPECT_TRUE(recent);  // just written
  }
  std::remove(path.c_str());
  bool recent = false;
  EXPECT_FALSE(imaging::ReadAndHashFile(path.c_str(), &recent));
  EXPECT_FALSE(imaging::ReadAndHashFile(testing::TempDir().c_str(), &recent));
}

}  // namespace

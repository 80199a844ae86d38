// Finding the format from the content, and the enabled decoders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imaging/decoders.h"
#include "imaging/loader.h"
#include "tests/imaging/fixtures.h"
#include "tests/limited_child.h"

namespace {

using imaging::Refusal;

// An uncompressed 2 x 1 TGA picture, bottom-up, 24 bits: a blue and a red pixel.
std::vector<std::uint8_t> TinyTga() {
  std::vector<std::uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = 2;   // width
  tga[14] = 1;   // height
  tga[16] = 24;  // bits per pixel
  for (std::uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}) tga.push_back(b);
  return tga;
}

// The enabled decoders belong to the whole process: each test here puts the editor's order
// back, also when it stops early.
class Sniff : public ::testing::Test {
 protected:
  void TearDown() override {
    imaging::DisableAllDecoders();
    imaging::EnableAllDecoders();
  }
};

TEST_F(Sniff, DecodersMustBeEnabledToBeTried) {
  const std::vector<std::uint8_t> tga = TinyTga();
  imaging::DisableAllDecoders();
  EXPECT_EQ(imaging::DecodePicture(tga).refusal, Refusal::kNotRecognised);
  imaging::EnableDecoder(imaging::DecodeTga);
  std::optional<imaging::Picture> picture = imaging::DecodePicture(tga).picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->row(0)[0], 0xFF0000FFu);
  EXPECT_EQ(picture->row(0)[1], 0xFFFF0000u);
  // Enabling the rest appends them in the editor's order; the first enabled stays first.
  imaging::EnableAllDecoders();
  EXPECT_EQ(imaging::EnabledDecoders(),
            (std::vector<imaging::Decode>{imaging::DecodeTga, imaging::DecodeJpeg,
                                          imaging::DecodeJpeg2000, imaging::DecodePng,
                                          imaging::DecodeTiff}));
}

TEST_F(Sniff, BmpAndIconNeedNoEnabling) {
  imaging::DisableAllDecoders();
  EXPECT_TRUE(imaging::ReadPicture(fixtures::Path("bmp/rgb24.bmp").c_str()).picture);
  EXPECT_TRUE(imaging::ReadPicture(fixtures::Path("ico/sizes.ico").c_str()).picture);
}

// "BM" decides: the TGA decoder would claim this file (its byte 2 is 2), yet it is a BMP
// or nothing, and it is a damaged BMP.
TEST_F(Sniff, BmIsBmpOrNothing) {
  std::vector<std::uint8_t> file = TinyTga();
  file[0] = 'B';
  file[1] = 'M';
  imaging::EnableAllDecoders();
  EXPECT_NE(imaging::DecodeTga(imaging::Input(file)).refusal, Refusal::kNotRecognised);
  const imaging::DecodeResult result = imaging::DecodePicture(file);
  EXPECT_FALSE(result.picture);
  EXPECT_EQ(result.refusal, Refusal::kDamaged);
}

// Contents that no decoder recognises, and files that cannot be read.
TEST_F(Sniff, FilesOfNoKnownFormatGiveNoPicture) {
  imaging::EnableAllDecoders();
  const std::vector<std::vector<std::uint8_t>> files = {
      {}, {'B'}, {'h', 'e', 'l', 'l', 'o'}, std::vector<std::uint8_t>(100, 0)};
  for (const auto& file : files) {
    const imaging::DecodeResult result = imaging::DecodePicture(file);
    EXPECT_FALSE(result.picture);
    EXPECT_EQ(result.refusal, Refusal::kNotRecognised) << file.size() << " bytes";
  }
  const auto refusal = [](const std::string& path) {
    const imaging::DecodeResult result = imaging::ReadPicture(path.c_str());
    EXPECT_FALSE(result.picture) << path;
    return result.refusal;
  };
  EXPECT_EQ(refusal(fixtures::Path("does/not/exist.png")), Refusal::kUnreadable);
  EXPECT_EQ(refusal(fixtures::Path("bmp")), Refusal::kUnreadable);  // a folder
  // A named pipe without a writer: opening it for reading must not wait for one.
  const std::string pipe = ::testing::TempDir() + "/no_writer.fifo";
  std::remove(pipe.c_str());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(refusal(pipe), Refusal::kUnreadable);
  EXPECT_FALSE(imaging::Identify(pipe.c_str()));
  std::remove(pipe.c_str());
}

TEST_F(Sniff, TheFileNameDoesNotMatter) {
  // The content decides; the name of a BMP fixture with the ending .png changes nothing.
  const std::string copy = ::testing::TempDir() + "/really_a_bmp.png";
  {
    std::ofstream out(copy, std::ios::binary);
    const std::vector<std::uint8_t> bytes = fixtures::Bytes("bmp/rgb24.bmp");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  imaging::EnableAllDecoders();
  std::optional<imaging::Picture> picture = imaging::ReadPicture(copy.c_str()).picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 7);
}

// Sparse files of 3 GB that begin like a picture, or not at all, and go on with zeros. Each
// is read in a child process whose address space may grow by 64 MiB only: it prints nothing,
// ends normally, and the loader reads no more of the file than a decoder's header allows,
// however large the file is. Only a whole small picture before the zeros gives a picture.
constexpr std::uint64_t kLargeFileBytes = std::uint64_t{3} << 30;

struct LargeFile {
  const char* name;
  std::vector<std::uint8_t> (*head)();  // the file's first bytes; zeros follow
  Refusal refusal;                      // why it gives no picture; kNone: it gives `picture`
  const char* picture = nullptr;        // the fixture whose picture it gives
};

void PrintTo(const LargeFile& file, std::ostream* out) {
  *out << file.name;
}

// The first bytes of a fixture: all of them up to `end`, the offset just past the segment
// that `marker` starts (a JPEG or JPEG 2000 marker: 0xFF, marker, 16-bit length).
std::vector<std::uint8_t> HeaderOf(const std::string& fixture, std::uint8_t marker) {
  std::vector<std::uint8_t> bytes = fixtures::Bytes(fixture);
  for (std::size_t at = 2; at + 4 <= bytes.size();) {
    const std::size_t end = at + 2 + (bytes[at + 2] << 8 | bytes[at + 3]);
    if (bytes[at + 1] == marker) {
      bytes.resize(end);
      return bytes;
    }
    at = end;
  }
  ADD_FAILURE() << fixture << " has no marker " << int(marker);
  return {};
}

// The wall clock a day after now, for files that were not just changed.
timespec Tomorrow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += 24 * 3600;
  return now;
}

std::vector<std::uint8_t> PngHeaderOf(const std::string& fixture) {
  std::vector<std::uint8_t> bytes = fixtures::Bytes(fixture);
  bytes.resize(8 + 25);  // the signature and the IHDR chunk
  return bytes;
}

// The bytes of the file read so far by this process, or nothing where the system keeps no count.
std::optional<std::uint64_t> BytesRead() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  if (!io) return std::nullopt;
  unsigned long long read = 0;
  const bool found = std::fscanf(io, "rchar: %llu", &read) == 1;
  std::fclose(io);
  return found ? std::optional<std::uint64_t>(read) : std::nullopt;
}

class LargeFiles : public testing::TestWithParam<LargeFile> {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_ = testing::TempDir() + "/large_" + GetParam().name;
};

TEST_P(LargeFiles, CostOnlyTheirFirstBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#endif
  const std::vector<std::uint8_t> head = GetParam().head();
  ASSERT_FALSE(HasFailure());
  {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
    EXPECT_EQ(::ftruncate(fd, off_t(kLargeFileBytes)), 0);  // a hole: no room on the disk
    ::close(fd);
  }
  const char* expected = GetParam().picture;
  const Refusal refusal = GetParam().refusal;
  limited_child::ExpectEndedWell(limited_child::RunLimited(64 * limited_child::kMiB, [&] {
    imaging::EnableAllDecoders();
    // Changed long ago: a picture is not checked by hashing the whole file again.
    imaging::SetWallClockForTests(Tomorrow);
    const std::optional<std::uint64_t> before = BytesRead();
    const imaging::DecodeResult result = imaging::ReadPicture(path_.c_str());
    const std::optional<imaging::Picture>& picture = result.picture;
    const std::optional<std::uint64_t> after = BytesRead();
    EXPECT_EQ(result.refusal, refusal);
    if (before && after) {
      EXPECT_LE(*after - *before, 2 * imaging::kMaxHeaderBytes);
    }
    if (expected) {
      const std::optional<imaging::Picture> fixture = fixtures::Load(expected).picture;
      ASSERT_TRUE(picture && fixture);
      EXPECT_TRUE(fixtures::SamePixels(*picture, *fixture));
    } else {
      EXPECT_FALSE(picture);
    }
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Reading, LargeFiles,
    testing::Values(
        LargeFile{"zeros", [] { return std::vector<std::uint8_t>{}; }, Refusal::kNotRecognised},
        LargeFile{"bmp_signature",
                  [] {
                    return std::vector<std::uint8_t>{'B', 'M'};
                  },
                  Refusal::kDamaged},
        LargeFile{"png_signature",
                  [] { return std::vector<std::uint8_t>{137, 80, 78, 71, 13, 10, 26, 10}; },
                  Refusal::kNotRecognised},
        LargeFile{"tiff_header",
                  [] {
                    return std::vector<std::uint8_t>{'I', 'I', 42, 0};
                  },
                  Refusal::kNotRecognised},
        // 16 MB without a marker before the first frame.
        LargeFile{"jpeg_start",
                  [] {
                    return std::vector<std::uint8_t>{0xFF, 0xD8};
                  },
                  Refusal::kOverLimit},
        LargeFile{"png_header", [] { return PngHeaderOf("png/grey8.png"); },
                  Refusal::kNotRecognised},
        // Past the picture's data, 16 MB and 64 bytes a pixel without an end marker.
        LargeFile{"jpeg_headers", [] { return HeaderOf("jpeg/baseline_420.jpg", 0xDA); },
                  Refusal::kOverLimit},
        // Five components, more than are read.
        LargeFile{"jpeg2000_header", [] { return HeaderOf("jpeg2000/five.j2k", 0x51); },
                  Refusal::kOverLimit},
        LargeFile{"whole_png", [] { return fixtures::Bytes("png/grey8.png"); }, Refusal::kNone,
                  "png/grey8.png"},
        LargeFile{"whole_jpeg", [] { return fixtures::Bytes("jpeg/baseline_420.jpg"); },
                  Refusal::kNone, "jpeg/baseline_420.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the decoders enabled as the editor enables them, every fixture is taken by the decoder
// of its folder, damaged ones too, or, where its content is no picture the editor reads, by
// none: never by another decoder's accident (a decoder placed after TGA would never see a file
// whose byte 2 is 2 or 10, and TGA would refuse it for its own reasons).
TEST_F(Sniff, EveryFixtureIsTakenByItsOwnDecoder) {
  imaging::DisableAllDecoders();
  imaging::EnableAllDecoders();
  const std::pair<std::string, imaging::Decode> folders[] = {
      {"bmp", imaging::DecodeBmp},   {"ico", imaging::DecodeIcon},
      {"jpeg", imaging::DecodeJpeg}, {"jpeg2000", imaging::DecodeJpeg2000},
      {"png", imaging::DecodePng},   {"tiff", imaging::DecodeTiff},
      {"tga", imaging::DecodeTga}};
  // Fixtures that no decoder recognises: not the format, or a part of it the editor refuses to
  // recognise (JP2 containers, old-style JPEG and old Deflate TIFF, colour-mapped and grey TGA).
  const std::set<std::string> none = {"jpeg/garbage.jpg",
                                      "jpeg/zero_width.jpg",
                                      "jpeg/truncated_header.jpg",
                                      "jpeg2000/container.jp2",
                                      "png/bad_zero_width.png",
                                      "png/bad_garbage_after_signature.png",
                                      "png/bad_palette_missing.png",
                                      "png/bad_bad_depth.png",
                                      "png/bad_truncated_header.png",
                                      "tiff/bad_zero_width.tif",
                                      "tiff/bad_truncated.tif",
                                      "tiff/bad_garbage_after_signature.tif",
                                      "tiff/ojpeg.tif",
                                      "tiff/old_deflate.tif",
                                      "tga/type3_grey.tga",
                                      "tga/bad_short_header.tga",
                                      "tga/type1_colour_mapped.tga"};
  const std::set<std::string> notPictures = {".rgb", ".rgba", ".sh", ".py"};
  int files = 0;
  for (const auto& [folder, own] : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(fixtures::Path(folder))) {
      if (notPictures.count(entry.path().extension())) continue;
      const std::string file = folder + "/" + entry.path().filename().string();
      imaging::Decode takenBy = nullptr;
      imaging::DecodePicture(imaging::Input(fixtures::Bytes(file)), &takenBy);
      EXPECT_EQ(takenBy, none.count(file) ? nullptr : own) << file;
      ++files;
    }
  }
  EXPECT_GT(files, 100) << "the fixture folders were not found";
}

}  // namespace

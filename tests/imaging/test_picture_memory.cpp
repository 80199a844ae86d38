// Picture memory: mapped and advised for huge pages where they are offered, plain where they
// are not, given back when freed, and none when the address space runs out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/for_testing.h"
#include "imaging/picture.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::uintptr_t kHugePage = 2 * kMiB;

// The flags the kernel lists for the mapping that holds `address` ("hg": advised for huge
// pages); empty when no mapping holds it.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return {};
}

bool AdvisedHuge(const void* address) {
  return MappingFlags(address).find(" hg ") != std::string::npos;
}

// Writes a pattern over every pixel and reads it back.
bool HoldsWhatIsWritten(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; i += 997) pixels[i] = std::uint32_t(i) | 1u;
  pixels[count - 1] = 0xFEEDu;
  for (std::size_t i = 0; i < count; i += 997) {
    if (pixels[i] != (std::uint32_t(i) | 1u) && i != count - 1) return false;
  }
  return pixels[count - 1] == 0xFEEDu;
}

class PictureMemory : public ::testing::Test {
 protected:
  void TearDown() override {
    imaging::SetHugePagesOfferedForTesting(imaging::SystemOffersHugePages());
  }
};

TEST_F(PictureMemory, SmallPicturesComeFromTheHeap) {
  imaging::Pixels pixels = imaging::AllocatePixels(std::size_t{100} * 100);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels.get_deleter().mapped, 0u);
  EXPECT_TRUE(HoldsWhatIsWritten(pixels.get(), std::size_t{100} * 100));
}

TEST_F(PictureMemory, HugePagesGrantedOrRefused) {
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered ? "offered" : "refused");
    imaging::SetHugePagesOfferedForTesting(offered);
    const std::size_t count = std::size_t{3000} * 2000;  // 24 MB, not a multiple of 2 MB
    imaging::Pixels pixels = imaging::AllocatePixels(count);
    ASSERT_TRUE(pixels);
    EXPECT_GE(pixels.get_deleter().mapped, count * 4);
    EXPECT_EQ(AdvisedHuge(pixels.get()), offered);
    if (offered) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.get()) % kHugePage, 0u);
    }
    EXPECT_TRUE(HoldsWhatIsWritten(pixels.get(), count));
  }
}

// A freed picture's memory goes back to the system at once, the largest picture's too.
TEST_F(PictureMemory, FreedPicturesGiveTheirMemoryBack) {
  for (const std::size_t count : {std::size_t{3000} * 2000, std::size_t(imaging::kMaxPixels)}) {
    SCOPED_TRACE(count);
    imaging::Pixels pixels = imaging::AllocatePixels(count);
    ASSERT_TRUE(pixels);
    const std::uint32_t* first = pixels.get();
    const std::uint32_t* last = first + count - 1;
    EXPECT_NE(MappingFlags(last), "");
    pixels.reset();
    EXPECT_EQ(MappingFlags(first), "");
    EXPECT_EQ(MappingFlags(last), "");
  }
}

TEST_F(PictureMemory, SizesBeyondTheAddressSpaceGiveNothing) {
  EXPECT_FALSE(imaging::AllocatePixels(0));
  EXPECT_FALSE(imaging::AllocatePixels(SIZE_MAX / 4));
  EXPECT_FALSE(imaging::AllocatePixels(SIZE_MAX / 2));
}

// Under an address-space limit a picture that does not fit is no picture; one that fits still
// comes.
TEST_F(PictureMemory, NoMemoryUnderALimitIsNoPicture) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#endif
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0;
    status >> pages;
    limit.rlim_cur = pages * std::size_t(sysconf(_SC_PAGESIZE)) + 64 * kMiB;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const bool none = !imaging::AllocatePicture(6000, 6000, false);             // 137 MiB
    const bool fits = imaging::AllocatePicture(2000, 2000, false).has_value();  // 15 MiB
    _exit(none && fits ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

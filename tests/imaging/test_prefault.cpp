// Committing a fresh picture's pages beside the decoder: the pixels stay exactly as written.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <tuple>
#include <utility>
#include <vector>

#include "imaging/picture_memory_for_tests.h"
#include "imaging/prefault.h"

namespace {

std::uint32_t PatternAt(std::size_t i) {
  return std::uint32_t(i * 2654435761u) | 1u;  // never 0, the value of a fresh page
}

// The pages of [begin, end) and how many of them are resident.
std::pair<std::size_t, std::size_t> ResidentPages(const void* begin, const void* end) {
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(begin) / page * page;
  const auto last = reinterpret_cast<std::uintptr_t>(end);
  std::vector<unsigned char> resident((last - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), last - first, resident.data()) != 0) return {};
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1;
  return {resident.size(), count};
}

// Whether every page of the picture's memory is resident.
bool AllResident(const imaging::Picture& picture) {
  const auto [pages, resident] = ResidentPages(picture.pixels.get(), picture.row(picture.height));
  return pages > 0 && resident == pages;
}

// Rows written before it starts, while it runs, and after it has finished all keep their
// values; a small picture, below the point where a helper thread pays, is left alone.
TEST(Prefault, KeepsEveryPixelWrittenAroundIt) {
  for (const auto& [width, height, paced] :
       {std::tuple{640, 480, false}, std::tuple{4096, 2048, false}, std::tuple{4096, 2048, true}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (paced ? " paced" : ""));
    imaging::ReleaseKeptPixelsForTesting();  // fresh memory, which the helper commits
    std::optional<imaging::Picture> picture = imaging::AllocatePicture(width, height, false);
    ASSERT_TRUE(picture);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::uint32_t* pixels = picture->pixels.get();
    for (std::size_t i = 0; i < count / 4; ++i) pixels[i] = PatternAt(i);
    {
      imaging::Prefault prefault(*picture, paced);
      for (std::size_t i = count / 4; i < count / 2; ++i) {
        pixels[i] = PatternAt(i);
        if (i % 4096 == 0) prefault.Reached(i * 4);
      }
    }
    for (std::size_t i = count / 2; i < count; ++i) pixels[i] = PatternAt(i);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) wrong += pixels[i] != PatternAt(i);
    EXPECT_EQ(wrong, 0u);
  }
}

// Left to run, it commits the whole picture, and stops once the picture is complete.
TEST(Prefault, CommitsTheWholePicture) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: nothing to share";
  imaging::ReleaseKeptPixelsForTesting();  // fresh memory, not a freed picture's
  std::optional<imaging::Picture> picture = imaging::AllocatePicture(4096, 2048, false);
  ASSERT_TRUE(picture);
  ASSERT_FALSE(picture->pixels.get_deleter().reused);
  {
    const imaging::Prefault prefault(*picture);
    for (int i = 0; i < 10000 && !AllResident(*picture); ++i) ::usleep(1000);
  }
  EXPECT_TRUE(AllResident(*picture));
}

// Paced, it commits no further than a window ahead of what the decoder reported, goes on as
// the decoder reports more, and ends when destroyed while it waits.
TEST(Prefault, PacedStaysAWindowAheadOfTheDecoder) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: nothing to share";
  constexpr std::size_t kWindow = std::size_t{16} << 20, kSlack = std::size_t{4} << 20;
  for (const bool reachEnd : {false, true}) {
    SCOPED_TRACE(reachEnd ? "reported to the end" : "destroyed while waiting");
    imaging::ReleaseKeptPixelsForTesting();
    std::optional<imaging::Picture> picture = imaging::AllocatePicture(4096, 4096, false);
    ASSERT_TRUE(picture);
    const int firstUncommitted = int((kWindow + kSlack) / (4096 * 4));
    {
      imaging::Prefault prefault(*picture, /*paced=*/true);
      ::usleep(200000);
      EXPECT_EQ(ResidentPages(picture->row(firstUncommitted), picture->row(4096)).second, 0u);
      if (reachEnd) {
        prefault.Reached(std::size_t(4096) * 4096 * 4);
        for (int i = 0; i < 10000 && !AllResident(*picture); ++i) ::usleep(1000);
        EXPECT_TRUE(AllResident(*picture));
      }
    }
  }
}

}  // namespace

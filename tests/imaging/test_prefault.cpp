// Committing a fresh picture's pages beside the decoder: the pixels stay exactly as written.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "imaging/prefault.h"

namespace {

std::uint32_t PatternAt(std::size_t i) {
  return std::uint32_t(i * 2654435761u) | 1u;  // never 0, the value of a fresh page
}

// Whether every page of the picture's memory is resident.
bool AllResident(const imaging::Picture& picture) {
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(picture.pixels.get()) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(picture.row(picture.height));
  std::vector<unsigned char> resident((end - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return false;
  for (unsigned char r : resident) {
    if (!(r & 1)) return false;
  }
  return true;
}

// Rows written before it starts, while it runs, and after it has finished all keep their
// values; a small picture, below the point where a helper thread pays, is left alone.
TEST(Prefault, KeepsEveryPixelWrittenAroundIt) {
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{4096, 2048}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    imaging::ReleaseKeptPixels();  // fresh memory, which the helper commits
    std::optional<imaging::Picture> picture = imaging::AllocatePicture(width, height, false);
    ASSERT_TRUE(picture);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::uint32_t* pixels = picture->pixels.get();
    for (std::size_t i = 0; i < count / 4; ++i) pixels[i] = PatternAt(i);
    {
      const imaging::Prefault prefault(*picture);
      for (std::size_t i = count / 4; i < count / 2; ++i) pixels[i] = PatternAt(i);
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
  imaging::ReleaseKeptPixels();  // fresh memory, not a freed picture's
  std::optional<imaging::Picture> picture = imaging::AllocatePicture(4096, 2048, false);
  ASSERT_TRUE(picture);
  ASSERT_FALSE(picture->pixels.get_deleter().reused);
  {
    const imaging::Prefault prefault(*picture);
    for (int i = 0; i < 10000 && !AllResident(*picture); ++i) ::usleep(1000);
  }
  EXPECT_TRUE(AllResident(*picture));
}

}  // namespace

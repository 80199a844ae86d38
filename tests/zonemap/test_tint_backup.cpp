// The untinted pixels kept under what a tint wrote: saved once, given back exactly, and no
// more memory than the pieces saved.
#include <fstream>
#include <random>

#include "tests/zonemap/zonemap_test.h"
#include "zonemap/internal/tint_backup.h"

namespace {

constexpr int kPiece = 1024;  // pixels of a row saved together

imaging::Picture Noise(int width, int height) {
  imaging::Picture picture = *imaging::AllocatePicture(width, height, false);
  std::mt19937 random(5);
  for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
    picture.pixels[i] = random() | 0xFF000000u;
  return picture;
}

std::vector<std::uint32_t> Pixels(const imaging::Picture& picture) {
  return {picture.pixels.get(), picture.pixels.get() + std::size_t(picture.width) * picture.height};
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Saved runs come back exactly, whatever was written over them and how often they were
// saved; what was never saved is left as it is.
TEST(TintBackup, GivesBackWhatWasSavedBeforeItWasWritten) {
  imaging::Picture shown = Noise(2500, 6);
  const std::vector<std::uint32_t> untinted = Pixels(shown);
  zonemap::TintBackup backup;
  ASSERT_TRUE(backup.Reserve(2500, 6));
  struct Run {
    int y, from, to;
  };
  for (const Run& run :
       {Run{1, 1000, 1030}, Run{1, 1020, 2060}, Run{4, 0, 2499}, Run{5, 2400, 2499}}) {
    backup.Save(shown, run.y, run.from, run.to);
    std::fill(shown.row(run.y) + run.from, shown.row(run.y) + run.to + 1,
              0xFF000000u | unsigned(run.y));
  }
  shown.row(0)[3] = 0xFF123456u;  // never saved: a restore leaves it
  EXPECT_EQ(backup.SavedBytes(), std::size_t(3 + 3 + 1) * kPiece * 4);

  backup.Restore(shown, QRect(1010, 1, 20, 1));  // part of one run, which stays saved
  EXPECT_EQ(shown.row(1)[1009], 0xFF000001u);
  EXPECT_EQ(shown.row(1)[1010], untinted[2500 + 1010]);
  EXPECT_EQ(shown.row(1)[1030], 0xFF000001u);
  EXPECT_EQ(backup.SavedBytes(), std::size_t(7) * kPiece * 4);

  backup.RestoreAll(shown);
  std::vector<std::uint32_t> expected = untinted;
  expected[3] = 0xFF123456u;
  EXPECT_EQ(Pixels(shown), expected);
  // The pieces stay saved: written again, they come back without being saved again.
  EXPECT_EQ(backup.SavedBytes(), std::size_t(7) * kPiece * 4);
  backup.Save(shown, 4, 10, 10);
  shown.row(4)[10] = 0xFF000000u;
  backup.RestoreAll(shown);
  EXPECT_EQ(Pixels(shown), expected);
  // A piece saved for the first time after a restore holds the pixels as they are then, and
  // only pieces written since the last restore are copied back.
  shown.row(2)[7] = 0xFFABCDEFu;
  backup.Save(shown, 2, 7, 7);
  shown.row(2)[7] = 0xFF000000u;
  shown.row(1)[1010] = 0xFF000002u;  // saved earlier, not written since: left as it is
  backup.RestoreAll(shown);
  EXPECT_EQ(shown.row(2)[7], 0xFFABCDEFu);
  EXPECT_EQ(shown.row(1)[1010], 0xFF000002u);
}

// A box of 100 x 100 on a 24 MP picture saves 100 pieces: the memory grows by about that,
// not by the picture's 96 MB.
TEST(TintBackup, CommitsOnlyThePagesOfSavedPieces) {
  imaging::Picture shown = Noise(6000, 4000);
  zonemap::TintBackup backup;
  const long before = ResidentKb();
  ASSERT_TRUE(backup.Reserve(6000, 4000));
  for (int y = 500; y < 600; ++y) backup.Save(shown, y, 1500, 1599);
  const long grown = ResidentKb() - before;
  EXPECT_EQ(backup.SavedBytes(), std::size_t(100) * kPiece * 4);
  EXPECT_LT(grown, 4 * 1024) << "kB";
  backup.RestoreAll(shown);
}

TEST(TintBackup, ReservesNothingForNoPicture) {
  zonemap::TintBackup backup;
  EXPECT_FALSE(backup.Reserve(0, 10));
  EXPECT_FALSE(backup.reserved());
  EXPECT_TRUE(backup.Reserve(1, 1));
  backup.Release();
  EXPECT_FALSE(backup.reserved());
}

}  // namespace

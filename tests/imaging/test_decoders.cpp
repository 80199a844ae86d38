// The checks every decoder's fixtures go through, over the tables each decoder's tests
// instantiate: good fixtures give their reference pixels, named damaged fixtures give no
// picture for the reason they must, from their decoder and from the loader, and fixtures
// damaged at random, byte by byte or cut short give a picture or a reason for none, never a
// crash (run under the sanitizers) or a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/imaging/decoder_cases.h"
#include "tests/imaging/fixtures.h"

namespace fixtures {
namespace {

using Take = std::function<void(const std::vector<std::uint8_t>& file, const std::string& where)>;

// Hands each damaged copy of `whole` that `damage` makes to `take`, with where it came from.
void ForEachDamagedCopy(const Damage& damage, const std::vector<std::uint8_t>& whole,
                        std::mt19937& random, const Take& take) {
  const std::size_t keep = damage.keep;
  switch (damage.kind) {
    case Damage::kRandomBits:
      for (int round = 0; round < damage.rounds; ++round) {
        std::vector<std::uint8_t> file = whole;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
          file[keep + random() % (file.size() - keep)] ^= 1u << random() % 8;
        if (round % 5 == 0) file.resize(keep + random() % (file.size() - keep));
        if (damage.mend) damage.mend(round, file);
        take(file, "round " + std::to_string(round));
      }
      break;
    case Damage::kEveryByte:
      for (std::size_t at = keep; at < whole.size(); ++at) {
        std::vector<std::uint8_t> file = whole;
        file[at] ^= 0x5A;
        take(file, "byte " + std::to_string(at));
      }
      break;
    case Damage::kEveryPrefix:
      for (std::size_t size = keep; size < whole.size(); ++size) {
        take({whole.begin(), whole.begin() + std::ptrdiff_t(size)},
             std::to_string(size) + " bytes");
      }
      break;
  }
}

}  // namespace

TEST_P(GoodFiles, GiveTheirReferencePixelsSilently) {
  const GoodFileCase& c = GetParam();
  ExpectGoodFile(c.folder, c.extension, c.file);
}

TEST_P(BadFiles, GiveNoPictureSilently) {
  const BadFileCase& c = GetParam();
  const imaging::DecodeResult loaded = LoadSilently(c.path);
  EXPECT_FALSE(loaded.picture);
  EXPECT_EQ(loaded.refusal, c.refusal);
  const imaging::DecodeResult result = DecodeFixture(c.decode, c.path);
  EXPECT_FALSE(result.picture);
  EXPECT_EQ(result.refusal, c.refusal);
}

TEST_P(DamagedCopies, GiveAPictureOrNoneSilently) {
  const Damage& damage = GetParam();
  std::mt19937 random(damage.seed);
  for (const std::string& path : damage.files) {
    ForEachDamagedCopy(damage, Bytes(path), random,
                       [&](const std::vector<std::uint8_t>& file, const std::string& where) {
                         SCOPED_TRACE(path + ", " + where);
                         const imaging::DecodeResult result = DecodeSilently(damage.decode, file);
                         // A picture, or a reason why there is none.
                         EXPECT_EQ(result.picture.has_value(), result.refusal == Refusal::kNone);
                         if (result.picture && damage.check) damage.check(*result.picture);
                       });
  }
}

}  // namespace fixtures

// Multi-byte numbers as files store them, and the density guard of the decoders.
#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/bytes.h"
#include "imaging/density.h"

namespace {

struct Numbers {
  std::uint8_t bytes[4];
  std::uint16_t little16, big16;
  std::uint32_t little32, big32;
};

// High bits set in every byte position, where a signed promotion would smear ones upwards.
const Numbers kNumbers[] = {
    {{0x12, 0x34, 0x56, 0x78}, 0x3412, 0x1234, 0x78563412u, 0x12345678u},
    {{0xFF, 0xFE, 0x80, 0x01}, 0xFEFF, 0xFFFE, 0x0180FEFFu, 0xFFFE8001u},
    {{0x80, 0x00, 0x00, 0x80}, 0x0080, 0x8000, 0x80000080u, 0x80000080u},
};

TEST(Bytes, ReadsBothByteOrders) {
  for (const Numbers& n : kNumbers) {
    EXPECT_EQ(imaging::LittleEndian16(n.bytes), n.little16);
    EXPECT_EQ(imaging::BigEndian16(n.bytes), n.big16);
    EXPECT_EQ(imaging::LittleEndian32(n.bytes), n.little32);
    EXPECT_EQ(imaging::BigEndian32(n.bytes), n.big32);
  }
}

// Up to 16 M pixels any file may declare; above, at most 4096 pixels a byte of file.
TEST(Density, RefusesMorePixelsThanTheFileCanHold) {
  using imaging::PlausibleDensity;
  constexpr std::uint64_t kFree = std::uint64_t{1} << 24;
  EXPECT_TRUE(PlausibleDensity(kFree, 0));
  EXPECT_FALSE(PlausibleDensity(kFree + 1, 0));
  EXPECT_FALSE(PlausibleDensity(kFree + 4096, 4096));  // 4097 pixels a byte
  EXPECT_TRUE(PlausibleDensity(kFree + 4096, 4097));
  EXPECT_FALSE(PlausibleDensity(std::uint64_t{1} << 28, 65535));
  EXPECT_TRUE(PlausibleDensity(std::uint64_t{1} << 28, 65536));
}

}  // namespace

// What decoders read of a file through Input, and what that tells of the file's length: a
// reading stands for a file appended to since only where no decoder learnt where it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "imaging/input.h"

namespace {

using imaging::Input;

struct EndCase {
  const char* name;
  std::function<void(const Input& file)> ask;
  bool length;              // learnt where the file ends
  // Stays 0 in rows that leave it out: plain reads inside the file must not raise it, and neither
  // must an ask that finds the end.
  std::uint64_t least = 0;  // or that it holds so many bytes at least
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::uint64_t kSize = 100;

class WhatADecoderLearns : public ::testing::TestWithParam<EndCase> {};

// Each row gets its own file, reader and record, so what one ask teaches cannot leak into the
// next.
TEST_P(WhatADecoderLearns, OfTheFilesEnd) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("file").toStdString();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const std::vector<char> bytes(kSize, 'x');
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  // Closing flushes the buffered bytes; without it the descriptor opened next could find the file
  // still empty.
  std::fclose(out);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Filled in through the reader, so it is declared first and outlives it.
  imaging::BytesRead read;
  imaging::FileReader reader(fd, kSize, false, read);
  GetParam().ask(Input(reader));
  ::close(fd);
  EXPECT_EQ(read.length, GetParam().length);
  EXPECT_EQ(read.least, GetParam().least);
  EXPECT_FALSE(reader.changed());
}

// At namespace scope so that the captureless lambdas below can use it; the longest read asks for
// 10 bytes.
char buffer[16];

// Touching the last byte teaches nothing, asking beyond it does: 90 + 10 ends exactly at 100,
// while 95 + 10 comes up short and shows the end. Holds(100) succeeds and proves only a minimum of
// 100; Holds(101) fails and so gives the length away. A part's question counts from the start of
// the file: 10 + 50 = 60.
INSTANTIATE_TEST_SUITE_P(
    Input, WhatADecoderLearns,
    ::testing::Values(
        EndCase{"get_inside", [](const Input& f) { f.Get(0, 10); }, false},
        EndCase{"get_up_to_the_end", [](const Input& f) { f.Get(kSize - 10, 10); }, false},
        EndCase{"get_past_the_end", [](const Input& f) { f.Get(kSize - 5, 10); }, true},
        EndCase{"get_at_the_end", [](const Input& f) { f.Get(kSize, 1); }, true},
        EndCase{"next_inside", [](const Input& f) { f.Next(kSize - 1); }, false},
        EndCase{"next_at_the_end", [](const Input& f) { f.Next(kSize); }, true},
        EndCase{"read_up_to_the_end", [](const Input& f) { f.Read(kSize - 10, buffer, 10); },
                false},
        EndCase{"read_past_the_end", [](const Input& f) { f.Read(kSize - 2, buffer, 5); }, true},
        EndCase{"read_at_the_end", [](const Input& f) { f.Read(kSize, buffer, 1); }, true},
        EndCase{"holds_all", [](const Input& f) { EXPECT_TRUE(f.Holds(kSize)); }, false, kSize},
        EndCase{"holds_more", [](const Input& f) { EXPECT_FALSE(f.Holds(kSize + 1)); }, true},
        EndCase{"size", [](const Input& f) { EXPECT_EQ(f.size(), kSize); }, true},
        EndCase{"part_holds", [](const Input& f) { f.Part(10, 50).Holds(50); }, false, 60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#pragma once
// Photo-like test pictures, written at run time into a temporary folder (never kept).

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QTemporaryDir>

namespace bench {

enum class Format { Png, Jpeg };

// A stdio file, closed with its owner.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct TestPicture {
  std::string path;
  Format format = Format::Png;
  int width = 0;
  int height = 0;
  std::uint64_t fileBytes = 0;

  std::uint64_t pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
  // "6000 x 4000 PNG, 41.2 MB (13.7 bits a pixel)"
  std::string Describe() const;
};

class TestPictures {
 public:
  // Small: every picture a tenth of its sides, for a short run whose figures mean nothing.
  explicit TestPictures(bool small) : divisor_(small ? 10 : 1) {}
  bool ok() const { return dir_.isValid(); }

  // A smooth, noisy picture of this size: gradients, waves and blocks with sharp edges under
  // fine noise, so that it compresses about as a photograph does. PNG is RGB 8-bit at zlib's
  // default level, JPEG is quality 90 with 4:2:0 chroma. Written once, then reused.
  const TestPicture* Get(Format format, int width, int height);

 private:
  int divisor_;
  QTemporaryDir dir_;
  std::map<std::string, std::unique_ptr<TestPicture>> made_;
};

}  // namespace bench

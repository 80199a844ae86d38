#include "imaging/picture.h"

namespace imaging {

std::optional<Picture> AllocatePicture(std::int64_t width, std::int64_t height, bool alpha) {
  if (width < 1 || height < 1 || width > std::int64_t(kMaxPixels) ||
      height > std::int64_t(kMaxPixels) ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) {
    return std::nullopt;
  }
  Picture picture;
  picture.width = int(width);
  picture.height = int(height);
  picture.alpha = alpha;
  picture.pixels = AllocatePixels(std::size_t(width) * std::size_t(height));
  if (!picture.pixels) return std::nullopt;
  return picture;
}

}  // namespace imaging

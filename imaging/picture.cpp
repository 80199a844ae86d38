/*
 * Turns two declared sides into a picture: the limits are checked first, and the pixels are
 * allocated last.
 */
#include "imaging/picture.h"

namespace imaging {

std::optional<PictureSize> CheckedSize(std::int64_t width, std::int64_t height) {
  // Each side alone within the limit first, so that their product cannot overflow.
  if (width < 1 || height < 1 || std::uint64_t(width) > kMaxPixels ||
      std::uint64_t(height) > kMaxPixels)
    return std::nullopt;
  // Two sides of 2^28 give at most 2^56, well inside 64 bits.
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  if (pixels > kMaxPixels) return std::nullopt;
  return PictureSize{pixels, std::size_t(pixels) * sizeof(std::uint32_t)};
}

std::optional<Picture> AllocatePicture(std::int64_t width, std::int64_t height, bool alpha) {
  const std::optional<PictureSize> size = CheckedSize(width, height);
  if (!size) return std::nullopt;
  Picture picture;
  // The checked sides are at most 2^28, so neither cast to int loses anything.
  picture.width = int(width);
  picture.height = int(height);
  picture.alpha = alpha;
  picture.pixels = AllocatePixels(std::size_t(size->pixels));
  if (!picture.pixels) return std::nullopt;
  return picture;
}

}  // namespace imaging

#pragma once
// Single pixels of a stored picture, which only the tests read and write: the program itself
// works on whole rows (imaging::Picture).

#include <cstdint>

#include "imaging/store.h"

namespace imaging {

// One pixel as 0xRRGGBB; 0 outside the picture.
std::uint32_t ReadPixelForTesting(PictureId id, int x, int y);
// Sets red, green and blue of one pixel and keeps its alpha; outside the picture nothing happens.
void WritePixelForTesting(PictureId id, int x, int y, std::uint32_t rgb);

}  // namespace imaging

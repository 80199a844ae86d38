#pragma once
// What only the tests (and the benchmark) call of the image library.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/decoders.h"
#include "imaging/file_identity.h"
#include "imaging/store.h"

namespace imaging {

// One pixel of a stored picture as 0xRRGGBB; 0 outside the picture. The program itself works
// on whole rows (imaging::Picture).
std::uint32_t ReadPixelForTesting(PictureId id, int x, int y);
// Sets red, green and blue of one pixel and keeps its alpha; outside the picture nothing happens.
void WritePixelForTesting(PictureId id, int x, int y, std::uint32_t rgb);

// How many pictures the store holds.
std::size_t PictureCountForTesting();

// Forgets every enabled decoder.
void DisableAllDecodersForTesting();
// The enabled decoders in their trying order.
std::vector<Decode> EnabledDecodersForTesting();

// Moves the wall clock that tells how long ago a file changed, instead of waiting; null puts
// the system's clock back.
void SetWallClockForTesting(WallClock clock);

// Whether the system offers transparent huge pages at all, as the picture memory sees it.
bool SystemOffersHugePages();
// Turns the huge-page advice of fresh mappings off or on, to see the fallback.
void SetHugePagesOfferedForTesting(bool offered);

}  // namespace imaging

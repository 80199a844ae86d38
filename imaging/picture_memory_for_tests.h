#pragma once
// Switches and readings of the picture memory that only the tests and the benchmark use.

#include <cstddef>

namespace imaging {

// Whether the system offers transparent huge pages at all.
bool SystemOffersHugePages();
// Turns the huge-page advice of fresh mappings off or on, to see the fallback.
void SetHugePagesOfferedForTesting(bool offered);

// The memory kept from freed pictures, in bytes, and giving all of it back to the system, so
// that the next picture gets fresh memory.
std::size_t KeptPixelBytesForTesting();
void ReleaseKeptPixelsForTesting();

}  // namespace imaging

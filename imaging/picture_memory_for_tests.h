#pragma once
// Switches of the picture memory that only the tests and the benchmark use.

namespace imaging {

// Whether the system offers transparent huge pages at all.
bool SystemOffersHugePages();
// Turns the huge-page advice of fresh mappings off or on, to see the fallback.
void SetHugePagesOfferedForTesting(bool offered);

}  // namespace imaging

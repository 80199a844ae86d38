#pragma once
// The benchmark's sections. Each prints its details as it goes and adds its rows to the report.

#include <string>

#include "bench/report.h"
#include "bench/test_pictures.h"

namespace bench {

// The size of the main test pictures: 24 megapixels.
inline constexpr int kWidth = 6000, kHeight = 4000;

// The first-touch cost of fresh memory in 4 KB and huge pages, as a note under the table.
void FreshMemoryFigures(Report& report);
// The transparent huge page mode: "always", "madvise", "never", or "none" without them.
std::string HugePageMode();
// Create gestures through the real event handling, with and without picture reuse.
void GestureFigures(TestPictures& pictures, Report& report);
// A move with the user's text in the code editor against one without.
void LineFigures(TestPictures& pictures, Report& report);
// Our decoders against plain library loops and the reference command-line decoder.
void DecodeFigures(TestPictures& pictures, Report& report);
// Peak resident memory of a child process that loads and highlights a picture.
void MemoryFigures(TestPictures& pictures, Report& report);
// The real program under Xvfb: the time from starting it to its window being shown.
void StartupFigures(Report& report);

// The child of MemoryFigures: `zonemap-bench --memory-child FILE whole|standing` prints its
// baseline and peak resident memory in kB.
int MemoryChildMain(int argc, char** argv);

}  // namespace bench

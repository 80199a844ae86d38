#pragma once
// The benchmark's sections. Each prints its details as it goes and adds its rows to the report.

#include "bench/report.h"
#include "bench/test_pictures.h"

namespace bench {

// The size of the main test pictures: 24 megapixels.
inline constexpr int kWidth = 6000, kHeight = 4000;

// Create gestures through the real event handling, with and without picture reuse.
void GestureFigures(TestPictures& pictures, Report& report);
// Our decoders against plain library loops and the reference command-line decoder.
void DecodeFigures(TestPictures& pictures, Report& report);
// Peak resident memory of a child process that loads and highlights a picture.
void MemoryFigures(TestPictures& pictures, Report& report);
// The real program under Xvfb: time to its window, and processor use while idle.
void DesktopFigures(Report& report);

// The child of MemoryFigures: `zonemap-bench --memory-child FILE REUSE` prints its baseline
// and peak resident memory in kB.
int MemoryChildMain(int argc, char** argv);

}  // namespace bench

#pragma once
// What only the tests and the benchmark call of the picture control.

namespace zonemap {

// Reuse of decoded pictures, on by default: a reset keeps the untinted picture in memory
// while its file is the version it was decoded from, and restores only what highlight passes
// tinted, and a highlight pass repaints only what it changed. Off, every reset decodes the
// file again and every highlight pass repaints the whole picture. What the control shows is
// the same either way; off is for comparing.
void SetPictureReuseForTesting(bool on);

}  // namespace zonemap

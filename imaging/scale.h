#pragma once
// Smooth scaling: each new pixel averages the source pixels it covers, weighted by coverage.

#include <optional>

#include "imaging/picture.h"

namespace imaging {

// A copy of source scaled to exactly width x height; nothing for sizes below 1 or too large,
// or when there is no memory for it.
std::optional<Picture> Scale(const Picture& source, int width, int height);

}  // namespace imaging

#pragma once
// The highlight pass, alone and after a reset.

#include "zonemap/internal/boundary.h"

#include <cstdint>

#include "zonemap/internal/control.h"

namespace zonemap {

// Tints every pixel of the control's picture inside an area of its gadget and `id` once, and
// shows the result.
void Highlight(ZonemapControl& record, std::int32_t id);
// What a reset followed by Highlight shows, in one step: while the untinted picture is kept
// and one pass of the same tint is shown, only the areas that came or went are restored,
// tinted and repainted.
void ResetAndHighlight(ZonemapControl& record, std::int32_t id);

}  // namespace zonemap

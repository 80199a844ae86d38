#pragma once
// A picture control's own record, kept as the control's user data.

#include <cstdint>
#include <string>

#include "imaging/store.h"

struct ZonemapControl {
  int gadget = 0;
  std::string file;              // every reset reads this file again
  imaging::PictureId image = 0;  // the picture shown; 0 for none
  std::int32_t tint = 0;         // 1 brightens, -1 darkens, anything else leaves as is
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t highlighted = 0;  // 1 after a highlight pass, 0 after creation and reset
};

namespace zonemap {

// The record of a live control, or nullptr.
ZonemapControl* Record(int gadget);
// Controls created and not yet freed.
std::int32_t LiveControls();

}  // namespace zonemap

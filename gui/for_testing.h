#pragma once
// What only the tests read of the GUI layer.

#include "gui/gui.h"

namespace gui {

// The drag view a picture control shows; empty where there is no picture control.
DragView PictureDragViewForTesting(int number);

}  // namespace gui

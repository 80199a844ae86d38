#pragma once
// What only the tests read of the GUI layer.

#include "gui/gui.h"

namespace gui {

// The drag view a picture control shows; empty where there is no picture control.
DragView PictureDragViewForTesting(int number);
// The outline a picture control marks an area with; none where there is no picture control.
Outline PictureMarkForTesting(int number);

}  // namespace gui

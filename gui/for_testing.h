#pragma once
// What only the tests read of the GUI layer.

#include "gui/gui.h"

namespace gui {

// The next event without waiting, unlike WaitEvent: kind kNoEvent when none is pending.
Event PollEventForTesting();
// The cursor position of the event taken last (see Event::cursor).
QPoint EventCursorForTesting();

// The font of the controls of windows opened from now on: `family` when it is installed, else
// the default family, at `pixelSize`. Liberation Sans at 10 px until set; only the tests set
// another, to see a narrower or missing font shrink.
void SetControlFontForTesting(const QString& family, int pixelSize);

// The drag view a picture control shows; empty where there is no picture control.
DragView PictureDragViewForTesting(int number);
// The outline a picture control marks an area with; none where there is no picture control.
Outline PictureMarkForTesting(int number);

}  // namespace gui

#pragma once
// What a program needs of the GUI layer to show picture controls in a window of its own: the
// application object, a top-level window, the event records and the wait for the next one,
// and the end. The rest of the layer is the editor's own.
//
// Everything runs on the one GUI thread. Numbers are chosen by the caller, or picked by the
// layer when the caller passes kPickNumber; picked numbers never collide with chosen ones.

#include <QPoint>
#include <QString>

namespace gui {

inline constexpr int kPickNumber = -1;

// Event kinds.
inline constexpr int kNoEvent = 0;
inline constexpr int kCloseRequest = 16;
// A left-button release in window 0, on a picture control or not, also outside the window
// after a press inside it; none for the release that completes a button's click.
inline constexpr int kLeftRelease = 514;
// The mouse moved while the left button was held down after a press on a picture control.
// Only the latest move waits in the queue: a newer one replaces it.
inline constexpr int kMouseMove = 512;
inline constexpr int kControlEvent = 13100;

// Control event types of the picture control. Buttons report their clicks as type 0. The
// second press of a left double click is a press like the first.
inline constexpr int kLeftPress = 0;
inline constexpr int kRightClick = 1;
inline constexpr int kRightDoubleClick = 3;

struct Event {
  int kind = kNoEvent;
  int control = -1;  // control events: the control's number
  int type = 0;      // control events: the event type
  int window = -1;   // close requests: the window's number
  // The mouse position when the event arose, relative to window 0's client area;
  // (-1, -1) when it lay outside that area.
  QPoint cursor{-1, -1};
};

// Creates the application object once, on the platform the user's environment names; later
// calls do nothing. Call first. False, having created nothing, when the user named no Qt
// platform and neither an X server nor a Wayland compositor answers: no window can open.
bool Init(int& argc, char** argv);
// Releases every window and control that is left, and then the application object itself, so
// that nothing of the toolkit outlives the program's main function. Call last; Init may create
// a new application afterwards.
void ReleaseApplication();

// A top-level window: fixed client size, placed with its outer top-left corner at (x, y),
// a title bar with a close box and nothing else, button-face background. A maximised or
// fullscreen state is undone at once. Controls created afterwards go into it; mouse positions
// are reported for window 0. Returns the window's number, or -1 on failure.
int OpenWindow(int number, int x, int y, int clientWidth, int clientHeight, const QString& title);

// The next event; sleeps in Qt's event loop until there is one.
Event WaitEvent();

}  // namespace gui

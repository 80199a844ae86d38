#pragma once
// The layer's shared state: numbered windows and controls, and the queue of event records.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include <QButtonGroup>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "gui/gui.h"

class QMouseEvent;

namespace gui::detail {

enum class Kind { kCodeEditor, kOptionButton, kLabel, kTextField, kButton, kPicture };

struct Control {
  QPointer<QWidget> widget;
  Kind kind = Kind::kLabel;
  std::intptr_t data = 0;
};

struct Registry {
  std::map<int, QPointer<QWidget>> windows;
  std::map<int, Control> controls;
  QPointer<QWidget> currentWindow;
  // The radio group that the next option button joins; null unless the control made last
  // was an option button.
  QPointer<QButtonGroup> openGroup;
  std::deque<Event> queue;
  QPoint lastCursor{-1, -1};
  // Where the last mouse event put the pointer, in Qt's global coordinates.
  std::optional<QPointF> pointer;
  // The widget of window 0 whose native window the mouse event being handled came through;
  // null for another window's.
  QPointer<const QWidget> mouseWindow;
};

Registry& State();

// Numbers picked by the layer start here, far above the small numbers callers choose.
inline constexpr int kFirstPickedNumber = 100000;

// The number to use for a new window or control: `requested` when free, a free number from
// kFirstPickedNumber on for kPickNumber; -1 when `requested` is taken or invalid.
template <class Value>
int ClaimNumber(const std::map<int, Value>& used, int requested) {
  if (requested == kPickNumber) {
    int number = kFirstPickedNumber;
    for (auto it = used.lower_bound(number); it != used.end() && it->first == number; ++it)
      ++number;
    return number;
  }
  if (requested < 0 || used.contains(requested)) return -1;
  return requested;
}

// The control record of a number, or null when the number names no live control.
Control* FindControl(int number);
// The number of the control that `widget` is, or -1.
int ControlNumberOf(const QWidget* widget);
// The number of the window that `widget` is, or -1.
int WindowNumberOf(const QWidget* widget);

// A mouse event's position relative to window 0's client area, the pixel under the pointer:
// the client pixel drawn at the device pixel under it (device_pixels.h), at any scale factor;
// (-1, -1) outside the area. In window 0 the position is taken relative to the native window
// the event came through and mapped through the windows' own offsets, never through the
// window's place on the screen: a compositor may place the window without Qt learning where.
// Other windows fall back to the global position.
QPoint ClientCursor(const QWidget* receiver, const QMouseEvent* event);
// The pointer's current position relative to window 0's client area, for events that carry
// no mouse position: asked of the X server relative to the window itself where there is one,
// else where the last mouse event put it.
QPoint ClientCursorNow();
// Keeps the pointer's place of a mouse event that a native window received, for
// ClientCursorNow where no X server can be asked, and the widget of window 0 whose native
// window that is (null for another window), for ClientCursor: Qt hands a widget the events of
// its own native window, but also those of the window around it over its rectangle.
void NotePointer(const QPointF& global, const QWidget* native);

void PushEvent(const Event& event);
void PushControlEvent(const QWidget* control, int type, const QPoint& cursor);
// Queues a mouse move, in place of a move that is still waiting at the queue's end.
void PushMouseMove(const QPoint& cursor);
// A control event that says only that something changed: not queued again while one of the
// same control and type waits.
void PushChange(const QWidget* control, int type);

// Hides a window or control, then deletes it. The window system keeps the native window that
// got the latest mouse press, while the button is held, until that window or one around it is
// hidden; deleting it unhidden leaves that reference dangling, and hiding its top-level window
// later follows it. Null does nothing.
void DestroyWidget(QWidget* widget);

// Installs the application-wide filter that turns left-button releases into events.
void InstallMouseFilter();

}  // namespace gui::detail

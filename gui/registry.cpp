#include "gui/registry.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "gui/device_pixels.h"

namespace gui::detail {

Registry& State() {
  static Registry registry;
  return registry;
}

Control* FindControl(int number) {
  auto it = State().controls.find(number);
  if (it == State().controls.end() || !it->second.widget) return nullptr;
  return &it->second;
}

int ControlNumberOf(const QWidget* widget) {
  for (const auto& [number, control] : State().controls) {
    if (control.widget == widget) return number;
  }
  return -1;
}

int WindowNumberOf(const QWidget* widget) {
  for (const auto& [number, window] : State().windows) {
    if (window == widget) return number;
  }
  return -1;
}

namespace {

// The client pixel shown at a position in device pixels of window 0's client area, or
// (-1, -1) outside the area.
QPoint ShownAt(const QWidget* window, const QPointF& device) {
  const QPoint pixel = ShownPixel(device, window->devicePixelRatioF());
  return window->rect().contains(pixel) ? pixel : QPoint(-1, -1);
}

// Where a native window of window 0 lies in the client area, in device pixels: a native
// child window is where Qt put it, its logical place times the scale rounded half up, which at
// a fractional scale can be half a device pixel from where it is drawn.
QPointF NativeOrigin(const QWidget* native, const QWidget* window) {
  const double scale = window->devicePixelRatioF();
  QPoint origin;
  while (native != window) {
    const QWidget* parent = native->parentWidget();
    while (parent != window && !parent->windowHandle()) parent = parent->parentWidget();
    origin += FirstDevicePixel(native->mapTo(parent, QPoint(0, 0)), scale);
    native = parent;
  }
  return origin;
}

// The widget of window 0 whose native window a mouse event for `receiver` came through: the
// one the mouse filter saw it reach, else the receiver's own or the nearest around it.
const QWidget* NativeWindowOf(const QWidget* receiver, const QWidget* window) {
  const QWidget* seen = State().mouseWindow;
  if (seen && (seen == receiver || seen->isAncestorOf(receiver))) return seen;
  while (receiver != window && !receiver->windowHandle()) receiver = receiver->parentWidget();
  return receiver;
}

struct Free {
  void operator()(void* reply) const { std::free(reply); }
};

// The pointer relative to `window` as the X server has it, in device pixels; nothing without
// an X connection.
std::optional<QPointF> X11Pointer(const QWidget* window) {
  if (QGuiApplication::platformName() != u"xcb" || !window->testAttribute(Qt::WA_WState_Created))
    return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  std::unique_ptr<xcb_query_pointer_reply_t, Free> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr));
  if (!reply) return std::nullopt;
  if (!reply->same_screen) return QPointF(-1, -1);
  return QPointF(reply->win_x, reply->win_y);
}

}  // namespace

QPoint ClientCursor(const QWidget* receiver, const QMouseEvent* event) {
  const QWidget* window = WindowWidget(0);
  if (!window) return {-1, -1};
  const double scale = window->devicePixelRatioF();
  if (!receiver || receiver->window() != window)
    return ShownAt(window, window->mapFromGlobal(event->globalPosition()) * scale);
  // The event's scene position is relative to the native window it came through and keeps the
  // fraction that Qt's widget position rounds away.
  return ShownAt(window, NativeOrigin(NativeWindowOf(receiver, window), window) +
                             event->scenePosition() * scale);
}

QPoint ClientCursorNow() {
  const QWidget* window = WindowWidget(0);
  if (!window) return {-1, -1};
  if (const std::optional<QPointF> pointer = X11Pointer(window)) return ShownAt(window, *pointer);
  const QPointF global = State().pointer.value_or(QPointF(QCursor::pos()));
  return ShownAt(window, window->mapFromGlobal(global) * window->devicePixelRatioF());
}

void NotePointer(const QPointF& global, const QWidget* native) {
  State().pointer = global;
  State().mouseWindow = native;
}

void DestroyWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  delete widget;
}

void PushEvent(const Event& event) {
  State().queue.push_back(event);
}

void PushControlEvent(const QWidget* control, int type, const QPoint& cursor) {
  const int number = ControlNumberOf(control);
  if (number < 0) return;
  Event event;
  event.kind = kControlEvent;
  event.control = number;
  event.type = type;
  event.cursor = cursor;
  PushEvent(event);
}

void PushChange(const QWidget* control, int type) {
  const int number = ControlNumberOf(control);
  if (number < 0) return;
  for (const Event& waiting : State().queue) {
    if (waiting.kind == kControlEvent && waiting.control == number && waiting.type == type) return;
  }
  PushControlEvent(control, type, QPoint());
}

void PushMouseMove(const QPoint& cursor) {
  Event event;
  event.kind = kMouseMove;
  event.cursor = cursor;
  std::deque<Event>& queue = State().queue;
  if (!queue.empty() && queue.back().kind == kMouseMove) {
    queue.back() = event;
  } else {
    queue.push_back(event);
  }
}

}  // namespace gui::detail

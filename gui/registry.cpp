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

// The pixel under a logical position of the client area, or (-1, -1).
QPoint Within(const QWidget* window, const QPointF& local) {
  const QPoint pixel(int(std::floor(local.x())), int(std::floor(local.y())));
  return window->rect().contains(pixel) ? pixel : QPoint(-1, -1);
}

struct Free {
  void operator()(void* reply) const { std::free(reply); }
};

// The pointer relative to `window` as the X server has it, in logical pixels; nothing without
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
  // The server counts device pixels, the events' positions logical ones.
  return QPointF(reply->win_x, reply->win_y) / window->devicePixelRatioF();
}

}  // namespace

QPoint ClientCursor(const QWidget* receiver, const QMouseEvent* event) {
  const QWidget* window = WindowWidget(0);
  if (!window) return {-1, -1};
  if (!receiver || receiver->window() != window)
    return Within(window, window->mapFromGlobal(event->globalPosition()));
  // Qt rounds the position it hands a widget; the position in the native window the event
  // came through keeps the fraction, and the widget lies a whole number of pixels from it.
  const QPointF scene = event->scenePosition();
  const QPointF local = QPointF(event->position().toPoint()) + (scene - QPointF(scene.toPoint()));
  return Within(window, receiver->mapTo(window, local));
}

QPoint ClientCursorNow() {
  const QWidget* window = WindowWidget(0);
  if (!window) return {-1, -1};
  if (const std::optional<QPointF> pointer = X11Pointer(window)) return Within(window, *pointer);
  const QPointF global = State().pointer.value_or(QPointF(QCursor::pos()));
  return Within(window, window->mapFromGlobal(global));
}

void NotePointer(const QPointF& global) {
  State().pointer = global;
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
  Event event;
  event.kind = kControlEvent;
  event.control = number;
  event.type = type;
  PushEvent(event);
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

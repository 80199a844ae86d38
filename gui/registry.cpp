#include "gui/registry.h"

#include <cmath>

#include <QCursor>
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

QPoint ClientCursor(const QPointF& global) {
  const QWidget* window = WindowWidget(0);
  if (!window) return {-1, -1};
  const QPointF local = window->mapFromGlobal(global);
  const QPoint pixel(int(std::floor(local.x())), int(std::floor(local.y())));
  return window->rect().contains(pixel) ? pixel : QPoint(-1, -1);
}

QPoint ClientCursorNow() {
  return ClientCursor(QPointF(QCursor::pos()));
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

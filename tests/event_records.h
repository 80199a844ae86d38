#pragma once
// Event records as the GUI layer reports them, for tests that hand events on themselves;
// `cursor` is in client coordinates.

#include <QPoint>

#include "gui/gui.h"

namespace event_records {

inline gui::Event ControlEvent(int control, int type, QPoint cursor) {
  gui::Event event;
  event.kind = gui::kControlEvent;
  event.control = control;
  event.type = type;
  event.cursor = cursor;
  return event;
}

inline gui::Event MoveEvent(QPoint cursor) {
  gui::Event event;
  event.kind = gui::kMouseMove;
  event.cursor = cursor;
  return event;
}

inline gui::Event ReleaseEvent(QPoint cursor) {
  gui::Event event;
  event.kind = gui::kLeftRelease;
  event.cursor = cursor;
  return event;
}

}  // namespace event_records

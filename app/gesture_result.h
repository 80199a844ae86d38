#pragma once
// What the release of the open gesture will do, worked out in one place for the release
// itself and for what the drag shows before it: a pure calculation of the press, the point,
// the options and the selected area.

#include <cstdint>

#include <QPoint>
#include <QString>

#include "zonemap/zonemap.h"

namespace editor {

// The two option groups as they stand when an event is handled; read once per event.
struct GestureOptions {
  enum Mode { kCreate, kMove, kDelete };
  enum Shape { kBox, kCircle };
  Mode mode = kCreate;
  Shape shape = kBox;
};

struct GestureResult {
  enum Kind { kNothing, kCreate, kMove, kDelete };
  Kind kind = kNothing;
  // kCreate: the new area; kMove: the selected area at its new place; kDelete: the selected
  // area as it stands.
  ZonemapArea area;
};

// The result of releasing at `release` after a press at `press` (picture coordinates), with
// `selected` the area the press found in move or delete mode, or none.
GestureResult Gesture_Result(QPoint press, QPoint release, GestureOptions options,
                             const ZonemapArea* selected);

// The numbers of the area's code line, to read at a glance: "x, y  w × h" where the line is
// a box line, "x, y  r radius" where it is a circle line.
QString Gesture_Numbers(const ZonemapArea& area);

// Adds with 32-bit wrap-around instead of overflowing.
std::int32_t Gesture_Shift(std::int32_t value, std::int32_t by);

}  // namespace editor

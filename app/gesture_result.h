#pragma once
// What the release of the open gesture will do, worked out in one place for the release
// itself and for what the drag shows before it.

#include <QPoint>
#include <QString>

#include "app/editor_state.h"
#include "zonemap/zonemap.h"

namespace editor {

struct GestureResult {
  enum Kind { kNothing, kCreate, kMove, kDelete };
  Kind kind = kNothing;
  // kCreate: the new area; kMove: the selected area at its new place; kDelete: the selected
  // area as it stands.
  ZonemapArea area;
};

// The result of releasing at `release` (picture coordinates), with the mode and shape
// options as they stand now.
GestureResult Gesture_Result(const EditorState& state, QPoint release);

// The numbers of the area's code line, to read at a glance: "x, y  w × h" where the line is
// a box line, "x, y  r radius" where it is a circle line.
QString Gesture_Numbers(const ZonemapArea& area);

// Adds with 32-bit wrap-around instead of overflowing.
std::int32_t Gesture_Shift(std::int32_t value, std::int32_t by);

}  // namespace editor

#include "app/gesture_result.h"

#include <cmath>

#include "app/control_numbers.h"
#include "gui/gui.h"

namespace editor {
namespace {

// The radius a circle from the press to `point` gets: the distance, rounded.
std::int32_t Radius(QPoint press, QPoint point) {
  const double dx = double(point.x()) - press.x(), dy = double(point.y()) - press.y();
  return std::int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

std::int32_t Gesture_Shift(std::int32_t value, std::int32_t by) {
  return std::int32_t(std::uint32_t(value) + std::uint32_t(by));
}

GestureResult Gesture_Result(const EditorState& state, QPoint release) {
  GestureResult result;
  if (gui::ControlState(kCreateOption)) {
    ZonemapArea& area = result.area;
    area = {.gadget = kPictureControl, .id = kAreaId, .x = state.press.x(), .y = state.press.y()};
    if (gui::ControlState(kBoxOption)) {
      area.width = release.x() - area.x;
      area.height = release.y() - area.y;
      area.type = kZonemapBox;
      area.radius = kZonemapDefaultRadius;
    } else {
      area.type = kZonemapCircle;
      area.radius = Radius(state.press, release);
    }
    result.kind = GestureResult::kCreate;
  } else if (state.selected && gui::ControlState(kMoveOption)) {
    result.kind = GestureResult::kMove;
    result.area = *state.selected;
    result.area.x = Gesture_Shift(result.area.x, release.x() - state.press.x());
    result.area.y = Gesture_Shift(result.area.y, release.y() - state.press.y());
  } else if (state.selected && gui::ControlState(kDeleteOption)) {
    result.kind = GestureResult::kDelete;
    result.area = *state.selected;
  }
  return result;
}

QString Gesture_Numbers(const ZonemapArea& area) {
  const QString at = QString::number(area.x) + QStringLiteral(", ") + QString::number(area.y);
  if (area.type == kZonemapBox) {
    return at + QStringLiteral("  ") + QString::number(area.width) + QStringLiteral(" × ") +
           QString::number(area.height);
  }
  return at + QStringLiteral("  r ") + QString::number(area.radius);
}

}  // namespace editor

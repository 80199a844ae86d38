/*
 * Works out what a mouse gesture amounts to from its press, release, options and selected area,
 * and formats an area's numbers as a label. It changes nothing outside the value it returns, so it
 * can be called repeatedly during a drag.
 */
#include "app/gesture_result.h"

#include <cmath>

#include "app/code_lines.h"
#include "app/control_numbers.h"

namespace editor {
namespace {

// The radius a circle from the press to `point` gets: the distance, rounded.
std::int32_t Radius(QPoint press, QPoint point) {
  // Subtracting as doubles avoids integer overflow; offsets of 3 and 4 give radius 5, and 1 and 1
  // give 1.
  const double dx = double(point.x()) - press.x(), dy = double(point.y()) - press.y();
  return std::int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

std::int32_t Gesture_Shift(std::int32_t value, std::int32_t by) {
  // Unsigned addition wraps where signed overflow would be undefined: 2147483647 plus 1 gives
  // -2147483648.
  return std::int32_t(std::uint32_t(value) + std::uint32_t(by));
}

GestureResult Gesture_Result(QPoint press, QPoint release, GestureOptions options,
                             const ZonemapArea* selected) {
  GestureResult result;
  if (options.mode == GestureOptions::kCreate) {
    ZonemapArea& area = result.area;
    area = {.gadget = kPictureControl, .id = kAreaId, .x = press.x(), .y = press.y()};
    if (options.shape == GestureOptions::kBox) {
      // The size keeps its sign: a press at x 50 released at 20 gives width -30.
      area.width = release.x() - area.x;
      area.height = release.y() - area.y;
      area.type = kZonemapBox;
      area.radius = kZonemapDefaultRadius;
    } else {
      area.type = kZonemapCircle;
      area.radius = Radius(press, release);
    }
    // A move or delete without a selected area matches no branch and stays `kNothing`.
    result.kind = GestureResult::kCreate;
  } else if (selected && options.mode == GestureOptions::kMove) {
    result.kind = GestureResult::kMove;
    result.area = *selected;
    result.area.x = Gesture_Shift(result.area.x, release.x() - press.x());
    result.area.y = Gesture_Shift(result.area.y, release.y() - press.y());
  } else if (selected && options.mode == GestureOptions::kDelete) {
    result.kind = GestureResult::kDelete;
    result.area = *selected;
  }
  return result;
}

QString Gesture_Numbers(const ZonemapArea& area) {
  const CodeLineNumbers numbers = CodeLine_Numbers(area);
  const QString at =
      QString::number(numbers[0]) + QStringLiteral(", ") + QString::number(numbers[1]);
  // Four numbers mean a box; otherwise the radius comes last.
  if (numbers.size() == 4) {
    return at + QStringLiteral("  ") + QString::number(numbers[2]) + QStringLiteral(" × ") +
           QString::number(numbers[3]);
  }
  return at + QStringLiteral("  r ") + QString::number(numbers.back());
}

}  // namespace editor

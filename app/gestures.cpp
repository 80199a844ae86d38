#include "app/gestures.h"

#include <cmath>

#include "app/code_lines.h"
#include "app/control_numbers.h"
#include "app/load_picture.h"
#include "zonemap/zonemap.h"

namespace editor {
namespace {

QPoint PictureCoordinates(QPoint cursor) {
  return cursor - QPoint(kPictureX, kPictureY);
}

// Adds with 32-bit wrap-around instead of overflowing.
std::int32_t Shift(std::int32_t value, std::int32_t by) {
  return std::int32_t(std::uint32_t(value) + std::uint32_t(by));
}

// The radius a circle from the press to `point` gets: the distance, rounded.
std::int32_t Radius(QPoint press, QPoint point) {
  const double dx = double(point.x()) - press.x(), dy = double(point.y()) - press.y();
  return std::int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
}

gui::Outline AreaOutline(const ZonemapArea& area, QPoint offset) {
  gui::Outline outline;
  const QPoint at(Shift(area.x, offset.x()), Shift(area.y, offset.y()));
  if (area.type == kZonemapBox) {
    outline.shape = gui::Outline::kBox;
    outline.corner = at;
    outline.farCorner = QPoint(Shift(at.x(), area.width), Shift(at.y(), area.height));
  } else if (area.type == kZonemapCircle) {
    outline.shape = gui::Outline::kCircle;
    outline.centre = at;
    outline.radius = area.radius;
  }
  return outline;
}

// What the release at `cursor` would do, drawn over the picture.
void ShowOutline(const EditorState& state, QPoint cursor) {
  const QPoint point = PictureCoordinates(cursor);
  gui::Outline outline;
  if (gui::ControlState(kCreateOption)) {
    if (gui::ControlState(kBoxOption)) {
      outline.shape = gui::Outline::kBox;
      outline.corner = state.press;
      outline.farCorner = point;
    } else {
      outline.shape = gui::Outline::kCircle;
      outline.centre = state.press;
      outline.radius = Radius(state.press, point);
    }
  } else if (state.selected && gui::ControlState(kMoveOption)) {
    outline = AreaOutline(*state.selected, point - state.press);
  } else if (state.selected && gui::ControlState(kDeleteOption)) {
    outline = AreaOutline(*state.selected, {});
  }
  gui::SetPictureOutline(kPictureControl, outline);
}

void HandlePress(EditorState& state, QPoint cursor) {
  state.press = PictureCoordinates(cursor);
  state.selected = nullptr;
  state.selectedIndex = -1;
  if (gui::ControlState(kMoveOption) || gui::ControlState(kDeleteOption)) {
    const ZonemapHit hit =
        ZonemapGadget_AreaAt(kPictureControl, kAreaId, state.press.x(), state.press.y());
    state.selected = hit.area;
    state.selectedIndex = hit.index;
  }
  state.dragging = true;
  ShowOutline(state, cursor);
}

void Create(EditorState& state, QPoint release) {
  QPlainTextEdit* code = gui::CodeEditorWidget(kCodeEditor);
  ZonemapArea area{
      .gadget = kPictureControl, .id = kAreaId, .x = state.press.x(), .y = state.press.y()};
  if (gui::ControlState(kBoxOption)) {
    area.width = release.x() - area.x;
    area.height = release.y() - area.y;
    area.type = kZonemapBox;
    area.radius = kZonemapDefaultRadius;
  } else {
    area.type = kZonemapCircle;
    area.radius = Radius(state.press, release);
  }
  AreaLines::Of(code)->Append(CodeLine_Build(state.gadgetName, state.areaIdText, area));
  ZonemapGadget_AddArea(kPictureControl, kAreaId, area.x, area.y, area.width, area.height,
                        area.type, area.radius);
}

void Move(EditorState& state, QPoint release) {
  if (!state.selected) return;
  ZonemapArea& area = *state.selected;
  ZonemapGadget_MoveArea(&area, Shift(area.x, release.x() - state.press.x()),
                         Shift(area.y, release.y() - state.press.y()));
  AreaLines::Of(gui::CodeEditorWidget(kCodeEditor))
      ->Replace(state.selectedIndex, CodeLine_Build(state.gadgetName, state.areaIdText, area));
}

void Delete(EditorState& state) {
  if (!state.selected) return;
  ZonemapGadget_DeleteArea(state.selected);
  state.selected = nullptr;
  AreaLines::Of(gui::CodeEditorWidget(kCodeEditor))->Remove(state.selectedIndex);
}

void HandleRelease(EditorState& state, QPoint cursor) {
  state.areaIdText = gui::ControlText(kAreaIdField);
  const QPoint release = PictureCoordinates(cursor);
  if (gui::ControlState(kCreateOption)) {
    Create(state, release);
  } else if (gui::ControlState(kMoveOption)) {
    Move(state, release);
  } else if (gui::ControlState(kDeleteOption)) {
    Delete(state);
  }
  ZonemapGadget_ResetAndHighlight(kPictureControl, kAreaId);
  gui::SetPictureOutline(kPictureControl, {});
  state.endGesture();
}

// A cross-hair for drawing, arrows for moving, the plain arrow for deleting.
void ShowModeCursor() {
  gui::Cursor cursor = gui::Cursor::kArrow;
  if (gui::ControlState(kCreateOption)) {
    cursor = gui::Cursor::kCross;
  } else if (gui::ControlState(kMoveOption)) {
    cursor = gui::Cursor::kMove;
  }
  gui::SetControlCursor(kPictureControl, cursor);
}

}  // namespace

bool Editor_HandleEvent(EditorState& state, const gui::Event& event) {
  switch (event.kind) {
    case gui::kControlEvent:
      if (event.control == kLoadButton) {
        Editor_LoadPicture(state);
      } else if (event.control == kPictureControl && event.type == gui::kLeftPress) {
        HandlePress(state, event.cursor);
      }
      // A mode button's click, or a new picture control.
      ShowModeCursor();
      break;
    case gui::kMouseMove:
      if (state.dragging) ShowOutline(state, event.cursor);
      break;
    case gui::kLeftRelease:
      if (state.dragging) HandleRelease(state, event.cursor);
      break;
    case gui::kCloseRequest:
      return false;
  }
  return true;
}

void Editor_RunEventLoop(EditorState& state) {
  while (Editor_HandleEvent(state, gui::WaitEvent())) {
  }
}

}  // namespace editor

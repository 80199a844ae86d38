#include "app/gestures.h"

#include "app/code_lines.h"
#include "app/control_numbers.h"
#include "app/gesture_result.h"
#include "app/load_picture.h"
#include "zonemap/zonemap.h"

namespace editor {
namespace {

QPoint PictureCoordinates(QPoint cursor) {
  return cursor - QPoint(kPictureX, kPictureY);
}

gui::Outline AreaOutline(const ZonemapArea& area) {
  gui::Outline outline;
  const QPoint at(area.x, area.y);
  if (area.type == kZonemapBox) {
    outline.shape = gui::Outline::kBox;
    outline.corner = at;
    outline.farCorner =
        QPoint(Gesture_Shift(at.x(), area.width), Gesture_Shift(at.y(), area.height));
  } else if (area.type == kZonemapCircle) {
    outline.shape = gui::Outline::kCircle;
    outline.centre = at;
    outline.radius = area.radius;
  }
  return outline;
}

// The option groups as they stand now.
GestureOptions ReadOptions() {
  GestureOptions options;
  if (gui::ControlState(kMoveOption)) {
    options.mode = GestureOptions::kMove;
  } else if (gui::ControlState(kDeleteOption)) {
    options.mode = GestureOptions::kDelete;
  }
  if (!gui::ControlState(kBoxOption)) options.shape = GestureOptions::kCircle;
  return options;
}

GestureResult ResultAt(const EditorState& state, QPoint cursor, GestureOptions options) {
  return Gesture_Result(state.press, PictureCoordinates(cursor), options, state.selected);
}

// What the release at `cursor` would do, drawn over the picture: the area's outline, the
// numbers its code line will get, and a loupe around the cursor.
void ShowDrag(const EditorState& state, QPoint cursor, GestureOptions options) {
  const QPoint point = PictureCoordinates(cursor);
  const GestureResult result = ResultAt(state, cursor, options);
  gui::DragView view;
  view.pointer = point;
  view.loupe = true;
  if (result.kind != GestureResult::kNothing) {
    view.outline = AreaOutline(result.area);
    view.outline.coversNothing = !ZonemapGadget_AreaCoversPicture(kPictureControl, result.area);
    view.label = Gesture_Numbers(result.area);
  }
  gui::SetPictureDragView(kPictureControl, view);
}

// Which line is which area: while no gesture is held, the area whose line holds the code
// editor's caret is outlined on the picture (a held gesture's drag view shows instead); while
// a move or delete is held, the line of its area is marked in the code editor.
void ShowPairing(EditorState& state) {
  gui::Outline outline;
  const int area = !state.dragging && state.lines ? state.lines->AreaAtCaret() : -1;
  if (const ZonemapArea* a = area >= 0 ? ZonemapGadget_AreaByIndex(area) : nullptr) {
    outline = AreaOutline(*a);
    outline.coversNothing = !ZonemapGadget_AreaCoversPicture(kPictureControl, *a);
  }
  gui::SetPictureMark(kPictureControl, outline);
  const bool held = state.dragging && state.selected && state.lines;
  gui::MarkCodeEditorLine(kCodeEditor, held ? state.lines->Line(state.selectedIndex) : -1);
}

void HandlePress(EditorState& state, QPoint cursor, GestureOptions options) {
  state.press = PictureCoordinates(cursor);
  state.selected = nullptr;
  state.selectedIndex = -1;
  if (options.mode != GestureOptions::kCreate) {
    const ZonemapHit hit =
        ZonemapGadget_AreaAt(kPictureControl, kAreaId, state.press.x(), state.press.y());
    state.selected = hit.area;
    state.selectedIndex = hit.index;
  }
  state.dragging = true;
  ShowPairing(state);
  ShowDrag(state, cursor, options);
}

void Create(EditorState& state, const ZonemapArea& area) {
  if (state.lines) state.lines->Append(CodeLine_Build(state.gadgetName, state.areaIdText, area));
  ZonemapGadget_AddArea(kPictureControl, kAreaId, area.x, area.y, area.width, area.height,
                        area.type, area.radius);
}

// `moved` is the selected area at its new place.
void Move(EditorState& state, const ZonemapArea& moved) {
  if (!state.selected) return;
  ZonemapGadget_MoveArea(state.selected, moved.x, moved.y);
  if (state.lines)
    state.lines->Replace(state.selectedIndex,
                         CodeLine_Build(state.gadgetName, state.areaIdText, moved));
}

void Delete(EditorState& state) {
  if (!state.selected) return;
  ZonemapGadget_DeleteArea(state.selected);
  state.selected = nullptr;
  if (state.lines) state.lines->Remove(state.selectedIndex);
}

void HandleRelease(EditorState& state, QPoint cursor, GestureOptions options) {
  state.areaIdText = gui::ControlText(kAreaIdField);
  const GestureResult result = ResultAt(state, cursor, options);
  switch (result.kind) {
    case GestureResult::kCreate:
      Create(state, result.area);
      break;
    case GestureResult::kMove:
      Move(state, result.area);
      break;
    case GestureResult::kDelete:
      Delete(state);
      break;
    case GestureResult::kNothing:
      break;
  }
  ZonemapGadget_ResetAndHighlight(kPictureControl, kAreaId);
  gui::SetPictureDragView(kPictureControl, {});
  state.endGesture();
  ShowPairing(state);
}

// A cross-hair for drawing, arrows for moving, the plain arrow for deleting.
void ShowModeCursor(GestureOptions options) {
  gui::Cursor cursor = gui::Cursor::kArrow;
  if (options.mode == GestureOptions::kCreate) {
    cursor = gui::Cursor::kCross;
  } else if (options.mode == GestureOptions::kMove) {
    cursor = gui::Cursor::kMove;
  }
  gui::SetControlCursor(kPictureControl, cursor);
}

}  // namespace

bool Editor_HandleEvent(EditorState& state, const gui::Event& event) {
  const GestureOptions options = ReadOptions();
  switch (event.kind) {
    case gui::kControlEvent:
      if (event.control == kLoadButton) {
        Editor_LoadPicture(state);
      } else if (event.control == kPictureControl && event.type == gui::kLeftPress) {
        HandlePress(state, event.cursor, options);
      } else if (event.control == kCodeEditor && event.type == gui::kCodeEditorChanged) {
        // The caret moved or the text changed: which line is which area's may be new.
        ShowPairing(state);
      } else if (state.dragging) {
        // An option changed from the keyboard while the button is held.
        ShowDrag(state, event.cursor, options);
      }
      // A mode button's click, or a new picture control.
      ShowModeCursor(options);
      break;
    case gui::kMouseMove:
      if (state.dragging) ShowDrag(state, event.cursor, options);
      break;
    case gui::kLeftRelease:
      if (state.dragging) HandleRelease(state, event.cursor, options);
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

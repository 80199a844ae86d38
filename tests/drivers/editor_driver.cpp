/*
 * Runs the editor for tests without its event loop. Events are either built here from picture
 * coordinates or taken from the GUI layer's queue, and both ways end in Send. OpenEditor has to
 * come first, and CloseEditor undoes it.
 */
#include "tests/drivers/editor_driver.h"
#include "gui/for_testing.h"

#include <QPlainTextEdit>

#include "app/control_numbers.h"
#include "app/gestures.h"
#include "app/load_picture.h"
#include "app/main_window.h"
#include "zonemap/zonemap.h"

namespace drivers {

void OpenEditor(editor::EditorState& state) {
  editor::MainWindow_Create(state);
  // The area list lives outside the state passed in, so areas left by an earlier editor would
  // otherwise still be there.
  ZonemapGadget_ClearAreas();
}

void CloseEditor() {
  ZonemapGadget_Free(editor::kPictureControl);
  ZonemapGadget_ClearAreas();
  gui::Shutdown();
}

void ShowPicture(editor::EditorState& state, const std::string& path, const QString& gadgetName) {
  // Closes the picture shown before, so that repeated calls replace it.
  editor::Editor_ClosePicture(state);
  editor::Editor_ShowPicture(state, path, gadgetName);
}

QPoint ClientPoint(QPoint picture) {
  return picture + QPoint(editor::kPictureX, editor::kPictureY);
}

bool Send(editor::EditorState& state, const gui::Event& event) {
  return editor::Editor_HandleEvent(state, event);
}

bool PressPicture(editor::EditorState& state, QPoint picture) {
  return Send(state, ControlEvent(editor::kPictureControl, gui::kLeftPress, ClientPoint(picture)));
}

bool MoveOverPicture(editor::EditorState& state, QPoint picture) {
  return Send(state, MoveEvent(ClientPoint(picture)));
}

bool ReleaseOverPicture(editor::EditorState& state, QPoint picture) {
  return Send(state, ReleaseEvent(ClientPoint(picture)));
}

void HandlePendingEvents(editor::EditorState& state) {
  // Runs until the queue reports no event, so events queued during handling are taken too.
  for (gui::Event event = gui::PollEventForTesting(); event.kind != gui::kNoEvent;
       event = gui::PollEventForTesting())
    Send(state, event);
}

QString CodeText() {
  return gui::CodeEditorWidget(editor::kCodeEditor)->toPlainText();
}

QStringList CodeLines() {
  const QString text = CodeText();
  // Splitting an empty string would give one empty line instead of none.
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace drivers

/*
 * Builds the editor's fixed 800 by 600 window in three dependent steps: the window, then the
 * controls placed in it, then the object in the shared state that works on the code editor's
 * widget.
 */
#include "app/main_window.h"

#include "app/control_numbers.h"
#include "app/editor_state.h"
#include "gui/gui.h"

namespace editor {

void MainWindow_Create(EditorState& state) {
  gui::OpenWindow(kMainWindow, 0, 0, 800, 600, QStringLiteral("Zonemap Editor"));
  MainWindow_CreateControls();
  // Has to come after the controls are created, since it takes the widget of the code editor made
  // there; `state` owns the result.
  state.lines = std::make_unique<AreaLines>(gui::CodeEditorWidget(kCodeEditor));
}

void MainWindow_CreateControls() {
  // The creation order fixes the radio groups and the focus order.
  gui::CreateCodeEditor(kCodeEditor, 10, 10, 250, 200);
  gui::CreateOptionButton(kBoxOption, 10, 220, 60, 30, QStringLiteral("Box"));
  gui::CreateOptionButton(kCircleOption, 70, 220, 60, 30, QStringLiteral("Kreis"));
  gui::CreateLabel(kAreaIdLabel, 140, 220, 80, 20, QStringLiteral("Area ID"));
  gui::CreateTextField(kAreaIdField, 130, 235, 80, 20, QStringLiteral("#AreaID"));
  gui::CreateButton(kLoadButton, 10, 320, 80, 50, QStringLiteral("Bild laden"));
  // Starts the second radio group: the label, field and button created since "Kreis" separate
  // these three options from the shape pair.
  gui::CreateOptionButton(kCreateOption, 10, 260, 60, 30, QStringLiteral("Erstellen"));
  gui::CreateOptionButton(kMoveOption, 75, 260, 60, 30, QStringLiteral("Bewegen"));
  gui::CreateOptionButton(kDeleteOption, 140, 260, 60, 30, QStringLiteral("Löschen"));
  // Names for assistive technology: the field is named by its label.
  gui::SetControlAccessibleText(kCodeEditor, QStringLiteral("Codezeilen"));
  gui::SetLabelBuddy(kAreaIdLabel, kAreaIdField);
  gui::SetControlState(kBoxOption, 1);
  // Does not clear "Box", which is in the other group, so a shape and a mode are both chosen from
  // the start.
  gui::SetControlState(kCreateOption, 1);
}

}  // namespace editor

#pragma once
// The main window and its nine controls.

namespace editor {

struct EditorState;

// Opens the main window, creates its nine controls in their initial states and gives `state`
// the pairing of the code editor's lines with the areas.
void MainWindow_Create(EditorState& state);
// Creates the nine controls in window 0, in their order of creation and initial states.
void MainWindow_CreateControls();

}  // namespace editor

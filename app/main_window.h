#pragma once
// The main window and its nine controls.

namespace editor {

// Opens the main window and creates its nine controls in their initial states.
void MainWindow_Create();
// Creates the nine controls in window 0, in their order of creation and initial states.
void MainWindow_CreateControls();

}  // namespace editor

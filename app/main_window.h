#pragma once
// The main window and its nine controls.
//
// Naming in app/: everything is in namespace editor; operations are a CamelCase module prefix,
// an underscore and a CamelCase verb and object (Editor_LoadPicture, CodeLine_Build), types
// are CamelCase nouns, fields lowerCamelCase words, constants k and a CamelCase noun.

namespace editor {

// Opens the main window and creates its nine controls in their initial states.
void MainWindow_Create();
// Creates the nine controls in window 0, in their order of creation and initial states.
void MainWindow_CreateControls();

}  // namespace editor

#pragma once

namespace editor {

// Opens the main window and creates its nine controls in their initial states.
void CreateMainWindow();

}  // namespace editor

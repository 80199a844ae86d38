#pragma once

#include "app/editor_state.h"

namespace editor {

// The "Bild laden" command: asks for a picture file and a gadget name, then shows the
// picture as picture control 18 in place of the previous one and its areas.
void Editor_LoadPicture(EditorState& state);

}  // namespace editor

#pragma once
// The event loop and the create, move and delete gestures.

#include "app/editor_state.h"
#include "gui/gui.h"

namespace editor {

// Handles one event to its end; false when it was the close request.
bool Editor_HandleEvent(EditorState& state, const gui::Event& event);

// Takes events until the close request; sleeps while nothing happens.
void Editor_RunEventLoop(EditorState& state);

}  // namespace editor

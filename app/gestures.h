#pragma once
// The event loop and the create, move and delete gestures.
//
// Naming in app/: everything is in namespace editor; operations are a CamelCase module prefix,
// an underscore and a CamelCase verb and object (Editor_LoadPicture, CodeLine_Build), types
// are CamelCase nouns, fields lowerCamelCase words, constants k and a CamelCase noun.

#include "app/editor_state.h"
#include "gui/gui.h"

namespace editor {

// Handles one event to its end; false when it was the close request.
bool Editor_HandleEvent(EditorState& state, const gui::Event& event);

// Takes events until the close request; sleeps while nothing happens.
void Editor_RunEventLoop(EditorState& state);

}  // namespace editor

#pragma once
// The "Bild laden" command: close the old picture, ask, show the new one.

#include <string>

#include <QString>

#include "app/editor_state.h"

namespace editor {

// The "Bild laden" command: asks for a picture file and, when one was chosen, closes the
// previous picture, asks for the gadget name and shows the new picture; a cancelled dialog
// changes nothing. Made of the four steps below, which the tests and the benchmark call too.
void Editor_LoadPicture(EditorState& state);

// The open-file dialog; the empty text when it was cancelled.
QString Editor_AskPictureFile();
// Ends any open gesture and frees picture control 18 with its areas; their code lines stay.
void Editor_ClosePicture(EditorState& state);
// The gadget-name prompt; the empty text for Escape.
QString Editor_AskGadgetName();
// Shows the file as picture control 18 under this gadget name.
void Editor_ShowPicture(EditorState& state, const std::string& path, const QString& gadgetName);

}  // namespace editor

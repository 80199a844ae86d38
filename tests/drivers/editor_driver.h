#pragma once
// The real editor in this process on Qt's offscreen platform, for the editor's tests and the
// benchmark: its main window, a picture shown by the load command's own steps, and events
// handed to its event handling as the GUI layer reports them.

#include <string>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "app/editor_state.h"
#include "gui/gui.h"
#include "tests/event_records.h"

namespace drivers {

// Event records as the GUI layer reports them.
using event_records::ControlEvent;
using event_records::MoveEvent;
using event_records::ReleaseEvent;

// Opens the main window with its nine controls over an empty area list.
void OpenEditor(editor::EditorState& state);
// Frees the picture control and its areas and closes every window.
void CloseEditor();

// Shows the file as picture control 18 as the load command does once its dialogs are
// answered with `path` and `gadgetName`.
void ShowPicture(editor::EditorState& state, const std::string& path,
                 const QString& gadgetName = QStringLiteral("#AreaGadget"));

// A point in picture coordinates, in the main window's client coordinates.
QPoint ClientPoint(QPoint picture);
// Hands one event to the editor's event handling; what that returns.
bool Send(editor::EditorState& state, const gui::Event& event);
// The gesture events at a point in picture coordinates.
bool PressPicture(editor::EditorState& state, QPoint picture);
bool MoveOverPicture(editor::EditorState& state, QPoint picture);
bool ReleaseOverPicture(editor::EditorState& state, QPoint picture);
// Takes the GUI layer's pending events as the event loop does.
void HandlePendingEvents(editor::EditorState& state);

// The code editor's text, and its lines (none when it is empty).
QString CodeText();
QStringList CodeLines();

}  // namespace drivers

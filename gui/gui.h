#pragma once
// A thin layer over Qt Widgets: windows and controls addressed by small numbers, user input
// as a queue of event records, and the two modal dialogs the editor uses. program.h holds the
// part a program of its own needs: the application, a window, events and the end.

#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "gui/program.h"

class QPlainTextEdit;
class QWidget;

namespace gui {

// Control event type of a code editor: its caret moved or its text changed. At most one waits
// in the queue; it carries no mouse position.
inline constexpr int kCodeEditorChanged = 1;

// The Qt platforms to try, in order: the user's choice when there is one, else X11 where an X
// server answers and, where none does, Wayland where a compositor does; empty when neither.
// Init runs the application on those that this gives for the user's QT_QPA_PLATFORM, the X
// server that DISPLAY names and the Wayland compositor of WAYLAND_DISPLAY.
QByteArray PlatformChoice(const QByteArray& userChoice, bool xServer, bool waylandDisplay);
// Releases every control and window that is left; ReleaseApplication does this first.
void Shutdown();

QWidget* WindowWidget(int number);

// Controls in the current window, at a client position and size. Each returns its number,
// or -1 on failure (a number in use is refused).
int CreateCodeEditor(int number, int x, int y, int width, int height);
// Option buttons form radio groups by creation order: one created right after another
// option button joins that one's group, any other opens a new group.
int CreateOptionButton(int number, int x, int y, int width, int height, const QString& text);
int CreateLabel(int number, int x, int y, int width, int height, const QString& text);
int CreateTextField(int number, int x, int y, int width, int height, const QString& text);
int CreateButton(int number, int x, int y, int width, int height, const QString& text);
// A picture control: shows one picture at its top-left corner and takes its size.
int CreatePictureControl(int number, int x, int y, int width, int height);

bool IsControl(int number);
// Destroys a control: frees its number and its user data; a picture it showed is not released.
void FreeControl(int number);
QWidget* ControlWidget(int number);
QPlainTextEdit* CodeEditorWidget(int number);
// Marks line `line` of a code editor with a background, on screen only (not part of the text
// nor of its undo), and scrolls it into view when it lies outside; -1 takes the mark away.
void MarkCodeEditorLine(int number, int line);
// Code editors insert whatever the user types, composes, pastes or drops with the plain
// character format, never with the format of the text beside it. This ends an input method's
// composition that is open in `editor` where it was begun, as text the user typed there.
void FinishComposition(QPlainTextEdit* editor);
// The native window handle of a control; 0 when there is none.
std::uintptr_t ControlHandle(int number);

// What assistive technology (a screen reader, a magnifier that follows the focus) says a
// control is: its name and a description of what it shows; empty texts leave Qt's own.
void SetControlAccessibleText(int number, const QString& name, const QString& description = {});
// Makes a label the one that names `control` to assistive technology (Qt's buddy label).
void SetLabelBuddy(int label, int control);

// Option buttons: 1 checked, 0 not. Checking one unchecks the rest of its group.
int ControlState(int number);
void SetControlState(int number, int state);
QString ControlText(int number);
void SetControlText(int number, const QString& text);

// One pointer-sized value per control, 0 until set.
void SetControlData(int number, std::intptr_t data);
std::intptr_t ControlData(int number);

// Shows a picture in a picture control, which resizes itself to it. The image shares the
// caller's pixels (no copy); they must outlive the showing. A null image shows nothing and
// keeps the control's size.
void SetPicture(int number, const QImage& image);
// Repaints only part of a picture control, after its pixels changed in place.
void RepaintPicture(int number, const QRect& rect);

// A thin outline drawn over a picture control's picture on screen only; its pixels stay as
// they are. Coordinates are the picture's.
struct Outline {
  enum Shape { kNone, kBox, kCircle };
  Shape shape = kNone;
  QPoint corner;     // kBox: one corner, and the opposite one
  QPoint farCorner;  //
  QPoint centre;     // kCircle
  int radius = 0;    //
  // The area it stands for will contain no pixel of the picture: drawn dashed in red.
  bool coversNothing = false;
  friend bool operator==(const Outline&, const Outline&) = default;
};

// What a picture control shows over its picture while the mouse drags, on screen only: the
// outline, a label with `label` beside the pointer (none when empty), and a loupe. The loupe
// shows kLoupePixels x kLoupePixels picture pixels around the pointer as shown, each as a
// kLoupeZoom x kLoupeZoom block, the pointer's pixel framed and grey where there is no
// picture, inside a one-pixel frame kLoupeMargin pixels in from the corner of the visible
// part of the control farthest from the pointer. Label and loupe are left out where that
// visible part cannot hold them.
struct DragView {
  Outline outline;
  QString label;
  bool loupe = false;
  QPoint pointer;  // picture coordinates
  friend bool operator==(const DragView&, const DragView&) = default;
};
inline constexpr int kLoupePixels = 31;
inline constexpr int kLoupeZoom = 4;
inline constexpr int kLoupeMargin = 4;

// Shows `view` in place of the control's previous one, repainting only the old and the new
// outline, label and loupe.
void SetPictureDragView(int number, const DragView& view);

// An outline of one area over a picture control's picture, on screen only, apart from the drag
// view: drawn as the drag view's outline is, but blue where that one is black (dashed red as
// that one where its area covers nothing). kNone takes it away. Repaints only the old and the
// new outline.
void SetPictureMark(int number, const Outline& outline);

// The mouse cursor over a control.
enum class Cursor { kArrow, kCross, kMove };
void SetControlCursor(int number, Cursor cursor);

// The modal open-file dialog. `defaultFile` is split at its last backslash or slash into
// the starting folder (relative to the current directory) and the initial file name, which
// is dropped when it holds wildcard or other reserved characters. `filters` alternates
// labels and patterns separated by '|'; `position` selects the initial filter.
// Returns the chosen path, or an empty text when cancelled.
QString OpenFileDialog(const QString& title, const QString& defaultFile, const QString& filters,
                       int position);
// The modal one-line text prompt: 300 x 130, its client area centred on the screen, no close
// box, "OK" as default button; it keeps its size and place like a window.
// Returns the text at OK or Enter; an empty text at Escape.
QString TextPrompt(const QString& title, const QString& message, const QString& initial);

}  // namespace gui

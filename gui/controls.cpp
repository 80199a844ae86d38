// Controls by number: creation in the current window, state, text and user data.

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/buttons.h"
#include "gui/code_editor.h"
#include "gui/for_testing.h"
#include "gui/look.h"
#include "gui/one_line.h"
#include "gui/picture_control.h"
#include "gui/registry.h"

namespace gui {
namespace {

using detail::Kind;

// Places a new control in the current window under a free number; -1 when there is no
// window or the number is taken. `make` builds the widget as a child of the window.
template <class Make>
int AddControl(int number, Kind kind, int x, int y, int width, int height, Make make) {
  // A negative width or height is refused like a missing window, before anything is claimed or
  // built.
  detail::Registry& state = detail::State();
  if (!state.currentWindow || width < 0 || height < 0) return -1;
  // The number is claimed before `make` runs, so a refused call never builds a widget that would
  // then have no entry.
  const int claimed = detail::ClaimNumber(state.controls, number);
  if (claimed < 0) return -1;

  QWidget* widget = make(state.currentWindow.data());
  widget->setGeometry(x, y, width, height);
  detail::FitWindowFont(widget);
  if (state.currentWindow == WindowWidget(0)) detail::ShareWindowFont(state.currentWindow);
  // The entry's user data starts at 0, which is what ControlData returns until SetControlData
  // stores something else.
  state.controls[claimed] = detail::Control{widget, kind, 0};
  // A control of another kind ends the current run of option buttons. With option buttons A and B,
  // a label, then option button C, A and B share one group and C starts a second one.
  if (kind != Kind::kOptionButton) state.openGroup = nullptr;
  // Qt keeps a child hidden when it is added to a window that is already visible, so it has to be
  // shown explicitly.
  widget->show();
  return claimed;
}

// Qt's text editor paints its selection in the Inactive colours while it lacks the focus. Giving
// that group the Active colours keeps the selection looking the same when the user moves to
// another control.
void MakeSelectionStayVisible(QWidget* widget) {
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  widget->setPalette(palette);
}

// Finds push buttons and option buttons alike; nullptr when the number is unknown or names another
// kind of control. Callers that need an option button check the kind first.
QAbstractButton* Button(int number) {
  detail::Control* control = detail::FindControl(number);
  return control ? qobject_cast<QAbstractButton*>(control->widget.data()) : nullptr;
}

// The picture control numbered `number`; nullptr when that control is of another kind.
detail::PictureControl* Picture(int number) {
  return dynamic_cast<detail::PictureControl*>(ControlWidget(number));
}

}  // namespace

int CreateCodeEditor(int number, int x, int y, int width, int height) {
  return AddControl(number, Kind::kCodeEditor, x, y, width, height, [](QWidget* parent) {
    auto* editor = new detail::CodeEditor(parent);
    // CodeEditor::MarkLine compares line numbers with the vertical scroll bar's value, which holds
    // only while no line wraps.
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab has to reach CodeEditor::keyPressEvent, which inserts it as text, instead of moving the
    // focus on.
    editor->setTabChangesFocus(false);
    editor->setUndoRedoEnabled(true);
    editor->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    MakeSelectionStayVisible(editor);
    return editor;
  });
}

int CreateOptionButton(int number, int x, int y, int width, int height, const QString& text) {
  detail::Registry& state = detail::State();
  QButtonGroup* group = state.openGroup;
  const int created =
      AddControl(number, Kind::kOptionButton, x, y, width, height, [&](QWidget* parent) {
        auto* button = new detail::OptionButton(text, parent);
        // One exclusive group per run of option buttons: a click on the checked button
        // keeps it checked, and checking one from the program unchecks the others. The
        // group decides that; the button keeps Qt's auto-exclusive flag, by which Qt's
        // accessibility tells a radio button from a check box.
        if (!group) {
          // The window owns the group, so freeing one of its buttons leaves the group in place for
          // the others.
          group = new QButtonGroup(parent);
          group->setExclusive(true);
        }
        group->addButton(button);
        return button;
      });
  // The group is recorded only on success. After a refused call `openGroup` is unchanged, so the
  // next option button still joins the run in progress.
  if (created >= 0) state.openGroup = group;
  return created;
}

int CreateLabel(int number, int x, int y, int width, int height, const QString& text) {
  return AddControl(number, Kind::kLabel, x, y, width, height, [&](QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise guess the format and could render text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Clicks go to whatever lies beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
  });
}

int CreateTextField(int number, int x, int y, int width, int height, const QString& text) {
  return AddControl(number, Kind::kTextField, x, y, width, height, [&](QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFrame(true);
    detail::KeepOneLine(field);
    field->setText(text);
    return field;
  });
}

int CreateButton(int number, int x, int y, int width, int height, const QString& text) {
  return AddControl(number, Kind::kButton, x, y, width, height,
                    [&](QWidget* parent) { return new detail::PushButton(text, parent); });
}

int CreatePictureControl(int number, int x, int y, int width, int height) {
  detail::InstallPictureAccessibility();
  return AddControl(number, Kind::kPicture, x, y, width, height,
                    [](QWidget* parent) { return new detail::PictureControl(parent); });
}

bool IsControl(int number) {
  return detail::FindControl(number) != nullptr;
}

void FreeControl(int number) {
  detail::Registry& state = detail::State();
  auto it = state.controls.find(number);
  if (it == state.controls.end()) return;
  // The pointer to the widget is held in the entry, so the entry is erased only after the widget
  // is destroyed.
  detail::DestroyWidget(it->second.widget.data());
  state.controls.erase(it);
}

QWidget* ControlWidget(int number) {
  detail::Control* control = detail::FindControl(number);
  return control ? control->widget.data() : nullptr;
}

QPlainTextEdit* CodeEditorWidget(int number) {
  return qobject_cast<QPlainTextEdit*>(ControlWidget(number));
}

// Asking for the handle can change the control: winId() creates a native window for a widget that
// has none yet. Returns 0 for an unknown number.
std::uintptr_t ControlHandle(int number) {
  QWidget* widget = ControlWidget(number);
  return widget ? std::uintptr_t(widget->winId()) : 0;
}

void SetControlAccessibleText(int number, const QString& name, const QString& description) {
  QWidget* widget = ControlWidget(number);
  if (!widget) return;
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
  if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

void SetLabelBuddy(int label, int control) {
  detail::Control* labelControl = detail::FindControl(label);
  if (!labelControl || labelControl->kind != Kind::kLabel) return;
  // The kind check above ensures that the cast finds a QLabel. An unknown `control` yields
  // nullptr, which removes the label's present buddy.
  qobject_cast<QLabel*>(labelControl->widget.data())->setBuddy(ControlWidget(control));
}

// Returns 1 only for a checked option button. An unchecked one, another kind of control and an
// unknown number all give 0.
int ControlState(int number) {
  detail::Control* control = detail::FindControl(number);
  if (!control || control->kind != Kind::kOptionButton) return 0;
  return Button(number)->isChecked() ? 1 : 0;
}

void SetControlState(int number, int state) {
  detail::Control* control = detail::FindControl(number);
  if (!control || control->kind != Kind::kOptionButton) return;
  QAbstractButton* button = Button(number);
  QButtonGroup* group = button->group();
  // Any nonzero state checks the button, and its exclusive group then unchecks the one checked
  // before. setChecked does not emit clicked(), the signal ClickButton reports, so a change from
  // the program queues no click event.
  if (state != 0 || !group) {
    button->setChecked(state != 0);
    return;
  }
  // An exclusive group refuses to uncheck its checked button; the program may.
  group->setExclusive(false);
  button->setChecked(false);
  // Exclusivity returns at once, leaving the group with no checked button until the user or the
  // program checks one.
  group->setExclusive(true);
}

QString ControlText(int number) {
  return detail::WidgetText(ControlWidget(number));
}

void SetControlText(int number, const QString& text) {
  detail::SetWidgetText(ControlWidget(number), text);
}

void SetControlData(int number, std::intptr_t data) {
  if (detail::Control* control = detail::FindControl(number)) control->data = data;
}

// A result of 0 can mean stored data of 0 or an unknown number; IsControl tells them apart.
std::intptr_t ControlData(int number) {
  detail::Control* control = detail::FindControl(number);
  return control ? control->data : 0;
}

void SetPicture(int number, const QImage& image) {
  if (auto* view = Picture(number)) view->SetImage(image);
}

void RepaintPicture(int number, const QRect& rect) {
  // The rectangle is in the control's own coordinates and is cut to its area: in a 100 by 80
  // control, a 20 by 20 rectangle at (90, 70) shrinks to 10 by 10. update() only schedules the
  // painting, which happens once events are processed.
  if (auto* view = Picture(number)) view->update(rect & view->rect());
}

void SetPictureDragView(int number, const DragView& view) {
  if (auto* control = Picture(number)) control->SetDragView(view);
}

DragView PictureDragViewForTesting(int number) {
  auto* control = Picture(number);
  return control ? control->dragView() : DragView{};
}

void SetPictureMark(int number, const Outline& outline) {
  if (auto* control = Picture(number)) control->SetMark(outline);
}

Outline PictureMarkForTesting(int number) {
  auto* control = Picture(number);
  return control ? control->mark() : Outline{};
}

void SetControlCursor(int number, Cursor cursor) {
  QWidget* widget = ControlWidget(number);
  if (!widget) return;
  switch (cursor) {
    case Cursor::kArrow:
      // The arrow is not set as such: the control gives up its own cursor and shows the one its
      // parent uses.
      widget->unsetCursor();
      break;
    case Cursor::kCross:
      widget->setCursor(Qt::CrossCursor);
      break;
    case Cursor::kMove:
      widget->setCursor(Qt::SizeAllCursor);
      break;
  }
}

}  // namespace gui

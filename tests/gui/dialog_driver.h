#pragma once
// Helpers for offscreen tests of code that uses the GUI layer: answering the next modal
// dialog from the test (a dialog's exec() would otherwise wait forever), recording what the
// dialog showed, and mouse input delivered to window 0 the way the window system delivers it.
//
// The answers are armed before the code that opens the dialog runs; a timer then waits for
// the dialog to become the active modal widget and answers it from inside its event loop.

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "gui/device_pixels.h"
#include "gui/gui.h"

namespace gui_test {

// What an open-file dialog showed when it was answered.
struct FileDialogSeen {
  bool shown = false;
  bool refused = false;  // the answer did not close the dialog, which was then cancelled
  QString title;
  QStringList filters;     // the filter labels in their order
  QString selectedFilter;  // the label selected on opening
  QString directory;       // the absolute folder shown on opening
  QString fileName;        // the text of the file-name box on opening
  QWidget* owner = nullptr;
  bool modal = false;
};

// What a text prompt showed when it was answered.
struct PromptSeen {
  bool shown = false;
  QString title;
  QString message;
  QString text;  // the field's text on opening
  int cursorPosition = -1;
  bool hasSelection = false;
  bool fieldHasFocus = false;
  bool okIsDefault = false;
  bool modal = false;
  QSize size;
  QRect client;  // the client area, in global coordinates
  Qt::WindowFlags flags;
  QFont font;
};

namespace detail {

// Calls `act` with the dialog that `find` finds once it is shown; gives up after 5 s.
template <class Find, class Act>
void WhenShown(Find find, Act act, int triesLeft = 1000) {
  QTimer::singleShot(5, qApp, [=]() {
    if (auto* dialog = find()) {
      act(dialog);
    } else if (triesLeft > 0) {
      WhenShown(find, act, triesLeft - 1);
    }
  });
}

inline QFileDialog* ActiveFileDialog() {
  return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

inline QDialog* ActivePrompt() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->objectName() == u"textPrompt" ? qobject_cast<QDialog*>(modal) : nullptr;
}

}  // namespace detail

inline QLineEdit* FileNameBox(QFileDialog* dialog) {
  return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Picks a filter as the user does, through the filter box.
inline void ChooseFilter(QFileDialog* dialog, int index) {
  auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!box || index < 0 || index >= box->count()) return;
  box->setCurrentIndex(index);
  emit box->activated(index);
  emit box->textActivated(box->itemText(index));
}

// The names of the files (not folders) the dialog lists in its current folder. Waits until
// the folder has been read, which happens in the background: the folder must hold at least
// `minimumEntries` entries, files or folders, under the current filter.
inline QStringList ListedFiles(QFileDialog* dialog, int minimumEntries = 1) {
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!model) return {};
  const QModelIndex folder = model->index(dialog->directory().absolutePath());
  // A new filter takes effect when the model sorts again, from a zero timer.
  QTest::qWait(10);
  for (int waited = 0; model->rowCount(folder) < minimumEntries && waited < 5000; waited += 5)
    QTest::qWait(5);
  QStringList names;
  for (int row = 0; row < model->rowCount(folder); ++row) {
    const QModelIndex entry = model->index(row, 0, folder);
    if (!model->isDir(entry)) names << model->fileName(entry);
  }
  names.sort();
  return names;
}

// Answers the next open-file dialog: types `path` into the file-name box and presses Enter, or
// cancels when `path` is empty. `inspect` runs first, while the dialog is open.
inline std::shared_ptr<FileDialogSeen> AnswerFileDialog(
    const QString& path, const std::function<void(QFileDialog*)>& inspect = {}) {
  auto seen = std::make_shared<FileDialogSeen>();
  detail::WhenShown(detail::ActiveFileDialog, [=](QFileDialog* dialog) {
    seen->shown = true;
    seen->title = dialog->windowTitle();
    seen->filters = dialog->nameFilters();
    seen->selectedFilter = dialog->selectedNameFilter();
    seen->directory = dialog->directory().absolutePath();
    if (QLineEdit* box = FileNameBox(dialog)) seen->fileName = box->text();
    seen->owner = dialog->parentWidget();
    seen->modal = dialog->isModal();
    if (inspect) inspect(dialog);
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    if (QLineEdit* box = FileNameBox(dialog)) {
      box->setText(path);
      QTest::keyClick(box, Qt::Key_Return);
    }
    if (dialog->isVisible()) {
      seen->refused = true;
      dialog->reject();
    }
  });
  return seen;
}

// Answers the next text prompt: puts `text` into the field and presses Enter (or clicks
// "OK" when `clickOk`), or presses Escape when there is no text. `inspect` runs first,
// while the prompt is open.
inline std::shared_ptr<PromptSeen> AnswerPrompt(const std::optional<QString>& text,
                                                const std::function<void(QDialog*)>& inspect = {},
                                                bool clickOk = false) {
  auto seen = std::make_shared<PromptSeen>();
  detail::WhenShown(detail::ActivePrompt, [=](QDialog* dialog) {
    auto* field = dialog->findChild<QLineEdit*>();
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("message"));
    auto* ok = dialog->findChild<QPushButton*>();
    seen->shown = true;
    seen->title = dialog->windowTitle();
    seen->message = message ? message->text() : QString();
    seen->text = field ? field->text() : QString();
    seen->cursorPosition = field ? field->cursorPosition() : -1;
    seen->hasSelection = field && field->hasSelectedText();
    seen->fieldHasFocus = field && dialog->focusWidget() == field;
    seen->okIsDefault = ok && ok->isDefault();
    seen->modal = dialog->isModal();
    seen->size = dialog->size();
    seen->client = QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    seen->flags = dialog->windowFlags();
    seen->font = dialog->font();
    if (inspect) inspect(dialog);
    QWidget* target = field ? static_cast<QWidget*>(field) : dialog;
    if (text) {
      if (field) field->setText(*text);
      if (clickOk && ok) {
        QTest::mouseClick(ok, Qt::LeftButton);
      } else {
        QTest::keyClick(target, Qt::Key_Return);
      }
    } else {
      QTest::keyClick(target, Qt::Key_Escape);
    }
  });
  return seen;
}

// Answers the next text prompt with the clipboard's text pasted over the field's, then Enter.
inline std::shared_ptr<PromptSeen> AnswerPromptByPasting(const QString& clipboard) {
  auto seen = std::make_shared<PromptSeen>();
  detail::WhenShown(detail::ActivePrompt, [=](QDialog* dialog) {
    seen->shown = true;
    auto* field = dialog->findChild<QLineEdit*>();
    QApplication::clipboard()->setText(clipboard);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
  });
  return seen;
}

// Mouse input for a window of the layer (window 0 unless told otherwise), in that window's
// client coordinates, logical and unrounded. Positions may lie outside the window: the window
// system sends the events of a drag to the window where the button went down, wherever the
// cursor is. Presses that follow each other quickly enough become a double click, as on the
// desktop.

// How far the window system has the windows from where Qt believes they are, as when a
// compositor places a window and tells Qt a place of its own: the events' screen positions
// are off by this much, their window positions are right.
inline QPoint& UnseenWindowOffset() {
  static QPoint offset;
  return offset;
}

namespace detail {

inline Qt::MouseButtons& HeldButtons() {
  static Qt::MouseButtons held;
  return held;
}

// The native window that the window system hands a mouse event at `device` (in device pixels
// of the window's client area), and where that native window lies: the one that got the press
// while a button is held, else a native control's own where the device pixel lies in it, else
// the window's. Qt puts a native control at its logical place and size times the scale,
// rounded half up (gui/device_pixels.h).
inline QWindow* WindowUnder(QWidget* window, QPointF device, QPoint* origin) {
  static QPointer<QWindow> grab;
  const double scale = window->devicePixelRatioF();
  QWindow* target = window->windowHandle();
  *origin = QPoint(0, 0);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->windowHandle() || !control->isVisible()) continue;
    const QPoint corner =
        gui::detail::FirstDevicePixel(control->mapTo(window, QPoint(0, 0)), scale);
    const QRect native(corner, control->size() * scale);
    if ((grab && grab == control->windowHandle()) ||
        (!grab && native.contains(gui::detail::DevicePixel(device.x()),
                                  gui::detail::DevicePixel(device.y())))) {
      target = control->windowHandle();
      *origin = corner;
    }
  }
  grab = HeldButtons() ? target : nullptr;
  return target;
}

inline void SendMouse(int window, QEvent::Type type, Qt::MouseButton button, QPointF client,
                      int millisecondsLater) {
  QWidget* widget = gui::WindowWidget(window);
  if (!widget || !widget->windowHandle()) return;
  QWindow* handle = widget->windowHandle();
  if (type == QEvent::MouseButtonPress) HeldButtons() |= button;
  if (type == QEvent::MouseButtonRelease) HeldButtons() &= ~Qt::MouseButtons(button);
  QTest::lastMouseTimestamp += millisecondsLater;
  const QPointF global = handle->mapToGlobal(client) + QPointF(gui_test::UnseenWindowOffset());
  // As the window system reports it: in device pixels relative to the native window under the
  // pointer.
  const double scale = widget->devicePixelRatioF();
  QPoint origin;
  QWindow* target = WindowUnder(widget, client * scale, &origin);
  const QPointF local = (client * scale - QPointF(origin)) / scale;
  qt_handleMouseEvent(target, local, global, HeldButtons(), button, type, Qt::NoModifier,
                      QTest::lastMouseTimestamp);
  QCoreApplication::processEvents();
}

// Far enough apart that two presses never make a double click.
inline constexpr int kSeparateClicks = 5000;

}  // namespace detail

inline void MousePress(QPointF client, Qt::MouseButton button = Qt::LeftButton, int window = 0) {
  detail::SendMouse(window, QEvent::MouseButtonPress, button, client, detail::kSeparateClicks);
}

inline void MouseMove(QPointF client, int window = 0) {
  detail::SendMouse(window, QEvent::MouseMove, Qt::NoButton, client, 10);
}

inline void MouseRelease(QPointF client, Qt::MouseButton button = Qt::LeftButton, int window = 0) {
  detail::SendMouse(window, QEvent::MouseButtonRelease, button, client, 10);
}

inline void MouseClick(QPointF client, Qt::MouseButton button = Qt::LeftButton, int window = 0) {
  MousePress(client, button, window);
  MouseRelease(client, button, window);
}

// A press right after the last mouse event, within the double-click time: the window system
// makes it the second press of a double click.
inline void MousePressAgain(QPointF client, Qt::MouseButton button = Qt::LeftButton,
                            int window = 0) {
  detail::SendMouse(window, QEvent::MouseButtonPress, button, client, 10);
}

// Press, release, press, release: the second press arrives as a double click.
inline void MouseDoubleClick(QPointF client, Qt::MouseButton button = Qt::LeftButton,
                             int window = 0) {
  MouseClick(client, button, window);
  MousePressAgain(client, button, window);
  MouseRelease(client, button, window);
}

// A point of a control, given in the control's own coordinates, in its window's client
// coordinates.
inline QPoint ClientPoint(int control, QPoint local = QPoint(2, 2)) {
  QWidget* widget = gui::ControlWidget(control);
  return widget ? widget->mapTo(widget->window(), local) : local;
}

// The centre of a control in its window's client coordinates.
inline QPoint ControlCentre(int control) {
  QWidget* widget = gui::ControlWidget(control);
  return widget ? ClientPoint(control, widget->rect().center()) : QPoint();
}

}  // namespace gui_test

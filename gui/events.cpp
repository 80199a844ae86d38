// User input as a queue of event records: the mouse filter and the two ways of taking events.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "gui/buttons.h"
#include "gui/for_testing.h"
#include "gui/picture_control.h"
#include "gui/registry.h"

namespace gui {
namespace detail {
namespace {

// Turns the left-button releases of window 0 into release events, one for each release the
// window system delivers. A release reaches one native window (a QWindow) before Qt picks a
// widget for it, and is taken there: after a modal window has blocked window 0 in mid-drag, Qt
// hands the release to no widget at all. The window system hands a release to the window that
// got the press, wherever the button goes up, so a drag that ends outside the window still
// completes. Once a modal window has taken the mouse, though, only releases over the client
// area arrive, and the filter reports the moves of a drag from the picture over it itself.
class MouseFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (watched->isWindowType()) {
      if (type == QEvent::WindowBlocked) {
        if (WidgetOf(static_cast<QWindow*>(watched))) taken_ = true;
      } else if (press || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        OnMouse(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
      }
    } else if (press && watched->isWidgetType() && !pressed_) {
      // The first widget that a press reaches is the one Qt hands its release to.
      pressed_ = static_cast<QWidget*>(watched);
    }
    return false;
  }

 private:
  void OnMouse(QWindow* native, const QMouseEvent* event) {
    const QWidget* widget = WidgetOf(native);
    NotePointer(event->globalPosition(), widget);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) pressed_ = nullptr;
    if (!widget) return;
    if (type == QEvent::MouseButtonRelease) {
      if (event->button() == Qt::LeftButton) OnRelease(widget, event);
    } else if (type == QEvent::MouseMove) {
      if (taken_ && (event->buttons() & Qt::LeftButton) &&
          dynamic_cast<PictureControl*>(pressed_.data())) {
        const QPoint cursor = ClientCursor(widget, event);
        if (cursor != QPoint(-1, -1)) PushMouseMove(cursor);
      }
    } else if (event->button() == Qt::LeftButton) {
      taken_ = false;
    }
  }

  void OnRelease(const QWidget* widget, const QMouseEvent* event) {
    const QPoint cursor = ClientCursor(widget, event);
    if (taken_ && cursor == QPoint(-1, -1)) return;
    // The release that completes a button's click is that button's event instead; Qt hands
    // none to a button once a modal window has taken the mouse.
    if (!taken_ && pressed_ && ReleaseCompletesClick(pressed_, ExactClient(widget, event))) return;
    Event release;
    release.kind = kLeftRelease;
    release.cursor = cursor;
    PushEvent(release);
  }

  // The widget of window 0 whose native window this is: the window itself or a native
  // control; null for any other window.
  static QWidget* WidgetOf(QWindow* native) {
    QWidget* mainWindow = WindowWidget(0);
    if (!mainWindow || !native->handle()) return nullptr;
    if (mainWindow->windowHandle() == native) return mainWindow;
    QWidget* widget = QWidget::find(native->winId());
    return widget && widget->window() == mainWindow ? widget : nullptr;
  }

  // A native window's event position in window 0's client coordinates, unrounded.
  static QPointF ExactClient(const QWidget* widget, const QMouseEvent* event) {
    return widget->mapTo(widget->window(), event->position());
  }

  // The widget that got the last press, until the next press reaches a native window.
  QPointer<QWidget> pressed_;
  // A modal window has blocked window 0 since the last press of the left button.
  bool taken_ = false;
};

Event TakeEvent() {
  Registry& state = State();
  Event event = state.queue.front();
  state.queue.pop_front();
  state.lastCursor = event.cursor;
  return event;
}

}  // namespace

void InstallMouseFilter() {
  static QPointer<MouseFilter> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new MouseFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace detail

Event PollEventForTesting() {
  if (detail::State().queue.empty() && QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (detail::State().queue.empty()) return {};
  return detail::TakeEvent();
}

Event WaitEvent() {
  if (!QCoreApplication::instance()) return {};
  while (detail::State().queue.empty())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return detail::TakeEvent();
}

QPoint EventCursorForTesting() {
  return detail::State().lastCursor;
}

}  // namespace gui

// User input as a queue of event records: the release filter and the two ways of taking events.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "gui/buttons.h"
#include "gui/registry.h"

namespace gui {
namespace detail {
namespace {

// Turns every left-button release that Qt delivers into window 0 into a release event. Qt
// hands a release to the widget that got the press, wherever the button goes up, so a drag
// that ends outside the window still completes. A release that a widget ignores travels on
// to its parents and passes this filter once for each of them; only its first pass counts.
class ReleaseFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        last_ = nullptr;
        break;
      case QEvent::MouseButtonRelease:
        if (watched->isWidgetType())
          OnRelease(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void OnRelease(QWidget* receiver, const QMouseEvent* event) {
    const bool passedOn = last_ && receiver->isAncestorOf(last_) &&
                          event->timestamp() == lastTimestamp_ &&
                          event->globalPosition() == lastGlobal_;
    last_ = receiver;
    lastTimestamp_ = event->timestamp();
    lastGlobal_ = event->globalPosition();
    if (passedOn || event->button() != Qt::LeftButton) return;

    const QWidget* mainWindow = WindowWidget(0);
    if (!mainWindow || receiver->window() != mainWindow) return;
    // The release that completes a button's click is that button's event instead.
    if (ReleaseCompletesClick(receiver, event)) return;

    Event release;
    release.kind = kLeftRelease;
    release.cursor = ClientCursor(receiver, event->position(), event->globalPosition());
    PushEvent(release);
  }

  QPointer<QWidget> last_;
  quint64 lastTimestamp_ = 0;
  QPointF lastGlobal_;
};

Event TakeEvent() {
  Registry& state = State();
  Event event = state.queue.front();
  state.queue.pop_front();
  state.lastCursor = event.cursor;
  return event;
}

}  // namespace

void InstallReleaseFilter() {
  static QPointer<ReleaseFilter> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new ReleaseFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace detail

Event PollEvent() {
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

QPoint EventCursor() {
  return detail::State().lastCursor;
}

}  // namespace gui

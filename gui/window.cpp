// The application object, top-level windows and the final clean-up.

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QWidget>

#include "gui/fixed_frame.h"
#include "gui/look.h"
#include "gui/registry.h"

namespace gui {
namespace {

// A fixed-size top-level window whose close box only reports a close request: the window
// stays until the program lets it go.
class TopWindow : public QWidget {
 public:
  TopWindow()
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             Qt::MSWindowsFixedSizeDialogHint) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    Event request;
    request.kind = kCloseRequest;
    request.window = detail::WindowNumberOf(this);
    request.cursor = detail::ClientCursorNow();
    detail::PushEvent(request);
  }
};

}  // namespace

QByteArray PlatformChoice(const QByteArray& userChoice, bool xDisplay) {
  if (!userChoice.isEmpty()) return userChoice;
  return xDisplay ? QByteArrayLiteral("xcb;wayland") : QByteArrayLiteral("wayland");
}

namespace {

QtMessageHandler g_nextMessageHandler = nullptr;

// Without XDG_RUNTIME_DIR (a bare shell, a service) Qt warns at every start and then uses a
// folder of its own, which is all the program needs: that warning alone is dropped.
void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
    return;
  g_nextMessageHandler(type, context, message);
}

}  // namespace

void Init(int& argc, char** argv) {
  if (!g_nextMessageHandler)
    g_nextMessageHandler = qInstallMessageHandler(DropRuntimeFolderWarning);
  // The window's place and frame need an X11 window, also on a Wayland desktop (through
  // Xwayland), which Qt would otherwise prefer; Wayland only where no X server answers. Without
  // DISPLAY no X server can, and Qt would only print that it tried.
  if (!QCoreApplication::instance())
    qputenv("QT_QPA_PLATFORM",
            PlatformChoice(qgetenv("QT_QPA_PLATFORM"), !qEnvironmentVariableIsEmpty("DISPLAY")));
  // A control asked for its native handle becomes a native window; its siblings need not.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  if (!QCoreApplication::instance()) detail::InstallLook(new QApplication(argc, argv));
  // The program writes nothing to disk, but Qt's file dialog keeps its history in the user's
  // settings: point user settings at a place where no file can be made.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  detail::InstallMouseFilter();
}

void Shutdown() {
  detail::Registry& state = detail::State();
  // Windows first: each takes its controls with it, hidden together.
  for (auto& [number, window] : state.windows) detail::DestroyWidget(window.data());
  state.windows.clear();
  for (auto& [number, control] : state.controls) detail::DestroyWidget(control.widget.data());
  state.controls.clear();
  state.currentWindow = nullptr;
  state.openGroup = nullptr;
  state.queue.clear();
  state.lastCursor = {-1, -1};
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ReleaseApplication() {
  Shutdown();
  delete QCoreApplication::instance();
}

int OpenWindow(int number, int x, int y, int clientWidth, int clientHeight, const QString& title) {
  detail::Registry& state = detail::State();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  if (clientWidth < 0 || clientHeight < 0) return -1;
  const int claimed = detail::ClaimNumber(state.windows, number);
  if (claimed < 0) return -1;

  auto* window = new TopWindow;
  window->setWindowTitle(title);
  window->setFont(detail::WindowFont());
  window->setFixedSize(clientWidth, clientHeight);
  window->move(x, y);
  detail::KeepFixedFrame(window);
  state.windows[claimed] = window;
  detail::ShareWindowFont(window);
  state.currentWindow = window;
  // Radio groups never reach across windows.
  state.openGroup = nullptr;
  window->show();
  return claimed;
}

QWidget* WindowWidget(int number) {
  auto it = detail::State().windows.find(number);
  return it == detail::State().windows.end() ? nullptr : it->second.data();
}

}  // namespace gui

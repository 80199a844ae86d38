// The application object, top-level windows and the final clean-up.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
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

QByteArray PlatformChoice(const QByteArray& userChoice, bool xServer, bool waylandDisplay) {
  if (!userChoice.isEmpty()) return userChoice;
  if (xServer) return QByteArrayLiteral("xcb;wayland");
  return waylandDisplay ? QByteArrayLiteral("wayland") : QByteArray();
}

namespace {

QtMessageHandler g_nextMessageHandler = nullptr;
// No font can be had (an empty font configuration): Qt's fonts then report no size.
bool g_noFonts = false;

// Two warnings are dropped, nothing else. Without XDG_RUNTIME_DIR (a bare shell, a service) Qt
// warns at every start and then uses a folder of its own, which is all the program needs.
// Where no font can be had, Qt's style sets every menu item's font to the size the font
// reports, -0.75 points, and warns each time.
void DropKnownWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set") ||
       (g_noFonts && message.startsWith(u"QFont::setPointSizeF: Point size <= 0"))))
    return;
  g_nextMessageHandler(type, context, message);
}

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XConnection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A connection to the X server that DISPLAY names; null when none answers. Kept until Qt has
// its own: an X server resets when its last client leaves.
XConnection ConnectToXServer() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
  XConnection connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get())) return nullptr;
  return connection;
}

// Whether a Wayland compositor listens where its clients look for it: the socket that
// WAYLAND_DISPLAY names ("wayland-0" by default) in XDG_RUNTIME_DIR, or at the path it gives.
bool WaylandDisplayAnswers() {
  if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;  // handed over open
  QByteArray path = qgetenv("WAYLAND_DISPLAY");
  if (path.isEmpty()) path = QByteArrayLiteral("wayland-0");
  if (!path.startsWith('/')) {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) return false;
    path = folder + '/' + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::size_t(path.size()) >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  const bool answers =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return answers;
}

}  // namespace

bool Init(int& argc, char** argv) {
  if (!g_nextMessageHandler) g_nextMessageHandler = qInstallMessageHandler(DropKnownWarnings);
  XConnection probe;
  if (!QCoreApplication::instance()) {
    // The window's place and frame need an X11 window, also on a Wayland desktop (through
    // Xwayland), which Qt would otherwise prefer; Wayland only where no X server answers.
    // Qt would print that it tried an X server that is not there, or abort where nothing is.
    const QByteArray user = qgetenv("QT_QPA_PLATFORM");
    if (user.isEmpty()) probe = ConnectToXServer();
    const QByteArray platforms =
        PlatformChoice(user, probe != nullptr, user.isEmpty() && WaylandDisplayAnswers());
    if (platforms.isEmpty()) return false;
    qputenv("QT_QPA_PLATFORM", platforms);
  }
  // A control asked for its native handle becomes a native window; its siblings need not.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  if (!QCoreApplication::instance()) {
    detail::InstallLook(new QApplication(argc, argv));
    g_noFonts = QFontInfo(QApplication::font()).pixelSize() <= 0;
  }
  probe.reset();
  // The program writes nothing to disk, but Qt's file dialog keeps its history in the user's
  // settings: point user settings at a place where no file can be made.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  detail::InstallMouseFilter();
  return true;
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
  if (claimed == 0) detail::ShareWindowFont(window);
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

// Fixed-size top-level windows under a window manager: the hints that ask for a frame without
// sizing, and the undoing of the states that would change the client size anyway.

#include "gui/fixed_frame.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace gui::detail {
namespace {

constexpr Qt::WindowStates kSizeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Undoes a maximised or fullscreen state once the event that reported it has been handled, and
// puts back `size` wherever the window gets another one in the normal state, where given.
class StateGuard : public QObject {
 public:
  StateGuard(QWidget* window, std::optional<QSize> size) : QObject(window), size_(size) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    const bool sized = window->windowState() & kSizeStates;
    if (event->type() == QEvent::WindowStateChange && sized) {
      QMetaObject::invokeMethod(
          this, [window] { window->setWindowState(window->windowState() & ~kSizeStates); },
          Qt::QueuedConnection);
    } else if (event->type() == QEvent::Resize && size_ && !sized && window->size() != *size_) {
      // Qt reports the new state before the new size, and paints only after both.
      window->resize(*size_);
    }
    return false;
  }

 private:
  std::optional<QSize> size_;
};

// The Motif window manager hints: flags saying which fields are given, the functions the
// manager offers and the parts the frame shows.
constexpr std::uint32_t kMotifFunctionsGiven = 1u << 0;
constexpr std::uint32_t kMotifDecorationsGiven = 1u << 1;
constexpr std::uint32_t kMotifFunctionMove = 1u << 2;
constexpr std::uint32_t kMotifFunctionClose = 1u << 5;
constexpr std::uint32_t kMotifDecorationBorder = 1u << 1;
constexpr std::uint32_t kMotifDecorationTitle = 1u << 3;
constexpr std::uint32_t kMotifDecorationMenu = 1u << 4;

struct Free {
  void operator()(void* reply) const { std::free(reply); }
};

// Qt gives every framed window the resize function and a sizing border in these hints,
// whatever its size hints say; a fixed window asks for neither, nor for the minimise and
// maximise functions and buttons.
void SetMotifHints(QWidget* window) {
  // Only the xcb platform has a connection of its own (the offscreen one may answer too).
  if (QGuiApplication::platformName() != u"xcb") return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  std::unique_ptr<xcb_intern_atom_reply_t, Free> atom(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr));
  if (!atom) return;

  const Qt::WindowFlags flags = window->windowFlags();
  std::uint32_t functions = kMotifFunctionMove;
  if (flags & Qt::WindowCloseButtonHint) functions |= kMotifFunctionClose;
  std::uint32_t decorations = kMotifDecorationBorder;
  if (flags & Qt::WindowTitleHint) decorations |= kMotifDecorationTitle;
  if (flags & Qt::WindowSystemMenuHint) decorations |= kMotifDecorationMenu;
  const std::uint32_t hints[5] = {kMotifFunctionsGiven | kMotifDecorationsGiven, functions,
                                  decorations, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      atom->atom, atom->atom, 32, 5, hints);
  xcb_flush(connection);
}

}  // namespace

void KeepFixedFrame(QWidget* window) {
  // A Wayland compositor may make any window maximised (through the maximise box that Qt's
  // own title bar always draws, or a shortcut of its own), and ends the connection unless the
  // window then takes exactly the size it was given. There the window keeps only its minimum
  // size, so that Qt obeys; the guard asks for the normal state at once and restores the size.
  std::optional<QSize> size;
  if (QGuiApplication::platformName().startsWith(u"wayland")) {
    size = window->size();
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  window->winId();  // Qt writes its own hints when it creates the native window
  SetMotifHints(window);
  new StateGuard(window, size);
}

}  // namespace gui::detail

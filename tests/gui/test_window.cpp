// Top-level windows under whatever window manager: sizes and places that no state changes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include "gui/gui.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

using WindowTest = GuiTest;

// A maximised or fullscreen state, however asked for, is undone at once: the client area
// goes back to 800 x 600 with the frame's corner at the screen's corner. A minimised state is
// the window manager's to give and take, and stays.
TEST_F(WindowTest, StatesThatChangeTheSizeAreUndoneMinimisedStays) {
  const QRect client = window_->geometry();
  ASSERT_EQ(client.size(), QSize(800, 600));
  struct Case {
    std::string name;
    Qt::WindowStates asked;
    Qt::WindowStates kept;
  };
  const std::vector<Case> cases = {
      {"maximised", Qt::WindowMaximized, Qt::WindowNoState},
      {"fullscreen", Qt::WindowFullScreen, Qt::WindowNoState},
      {"maximised and fullscreen", Qt::WindowMaximized | Qt::WindowFullScreen, Qt::WindowNoState},
      {"minimised", Qt::WindowMinimized, Qt::WindowMinimized},
      {"minimised and fullscreen", Qt::WindowMinimized | Qt::WindowFullScreen, Qt::WindowMinimized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->setWindowState(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->windowState(), c.kept);
    EXPECT_EQ(window_->geometry(), client);
    EXPECT_EQ(window_->frameGeometry().topLeft(), QPoint(0, 0));
    window_->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
  }
}

TEST_F(WindowTest, EveryWindowRefusesThem) {
  const int second = gui::OpenWindow(gui::kPickNumber, 40, 30, 200, 100, QStringLiteral("w"));
  QWidget* window = gui::WindowWidget(second);
  ASSERT_NE(window, nullptr);
  const QRect client = window->geometry();
  window->showFullScreen();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);
  EXPECT_EQ(window->geometry(), client);
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(40, 30));
}

// X11 unless the user chose, or no X display is named: a user's QT_QPA_PLATFORM always wins
// (the tests run with "offscreen", which the application object must have kept).
TEST(PlatformTest, TheUsersChoiceWinsElseX11ThenWaylandElseNone) {
  struct Case {
    QByteArray user;
    bool xServer;
    bool wayland;
    QByteArray tried;
  };
  const std::vector<Case> cases = {
      {"", true, true, "xcb;wayland"},     {"", true, false, "xcb;wayland"},
      {"", false, true, "wayland"},        {"", false, false, ""},
      {"wayland", true, false, "wayland"}, {"offscreen", false, false, "offscreen"},
      {"xcb", false, false, "xcb"},        {"wayland;xcb", true, true, "wayland;xcb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.toStdString() + (c.xServer ? ", an X server" : ", no X server") +
                 (c.wayland ? ", a compositor" : ", no compositor"));
    EXPECT_EQ(gui::PlatformChoice(c.user, c.xServer, c.wayland), c.tried);
  }
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

}  // namespace
}  // namespace gui_test

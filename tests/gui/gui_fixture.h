#pragma once
// A main window of 800 x 600 at the screen's top-left corner, released after each test; the
// editor's controls and the event records come from the editor and its driver.

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QRect>
#include <QWidget>

#include "app/control_numbers.h"
#include "app/main_window.h"
#include "gui/for_testing.h"
#include "gui/gui.h"
#include "tests/drivers/editor_driver.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QFont& font, std::ostream* os) {
  *os << font.toString().toStdString();
}

inline void PrintTo(const QRect& rect, std::ostream* os) {
  *os << rect.width() << " x " << rect.height() << " at (" << rect.x() << ", " << rect.y() << ")";
}

namespace gui {

inline bool operator==(const Event& a, const Event& b) {
  return a.kind == b.kind && a.control == b.control && a.type == b.type && a.window == b.window &&
         a.cursor == b.cursor;
}

inline void PrintTo(const Event& e, std::ostream* os) {
  *os << "{kind " << e.kind << ", control " << e.control << ", type " << e.type << ", window "
      << e.window << ", cursor (" << e.cursor.x() << ", " << e.cursor.y() << ")}";
}

}  // namespace gui

namespace gui_test {

// The editor's control numbers.
using editor::kAreaIdField;
using editor::kAreaIdLabel;
using editor::kBoxOption;
using editor::kCircleOption;
using editor::kCodeEditor;
using editor::kCreateOption;
using editor::kDeleteOption;
using editor::kLoadButton;
using editor::kMoveOption;
using editor::kPictureControl;

using drivers::ControlEvent;
using drivers::MoveEvent;
using drivers::ReleaseEvent;

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gui::OpenWindow(0, 0, 0, 800, 600, QStringLiteral("Zonemap Editor")), 0);
    window_ = gui::WindowWidget(0);
    QApplication::setActiveWindow(window_);
    QCoreApplication::processEvents();
  }
  void TearDown() override { gui::Shutdown(); }

  // The editor's nine controls, as the editor creates them.
  static void CreateEditorControls() { editor::MainWindow_CreateControls(); }

  // Every event that is pending now.
  static std::vector<gui::Event> TakeEvents() {
    std::vector<gui::Event> events;
    for (gui::Event event = gui::PollEventForTesting(); event.kind != gui::kNoEvent;
         event = gui::PollEventForTesting())
      events.push_back(event);
    return events;
  }

  QWidget* window_ = nullptr;
};

}  // namespace gui_test

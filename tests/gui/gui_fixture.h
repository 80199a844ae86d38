#pragma once
// A main window of 800 x 600 at the screen's top-left corner, released after each test, with
// controls of every kind the layer makes, created by the tests themselves, and event records.

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "gui/for_testing.h"
#include "gui/gui.h"
#include "tests/event_records.h"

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

// The test window's controls: a code editor, two groups of option buttons around a label, a
// field and a push button, laid out as the layer's one program lays out its window, and the
// number a picture control gets.
inline constexpr int kBoxOption = 11, kCircleOption = 12, kCreateOption = 13, kMoveOption = 14,
                     kDeleteOption = 15, kCodeEditor = 16, kLoadButton = 17, kPictureControl = 18,
                     kAreaIdField = 20, kAreaIdLabel = 21;

// Event records as the GUI layer reports them.
using event_records::ControlEvent;
using event_records::MoveEvent;
using event_records::ReleaseEvent;

// The smallest rectangle around every pixel where `now` differs from `before` (images of one
// size); empty where none does.
inline QRect Differing(const QImage& now, const QImage& before) {
  QRect differing;
  for (int y = 0; y < now.height(); ++y) {
    for (int x = 0; x < now.width(); ++x) {
      if (now.pixel(x, y) != before.pixel(x, y)) differing |= QRect(x, y, 1, 1);
    }
  }
  return differing;
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gui::OpenWindow(0, 0, 0, 800, 600, QStringLiteral("Zonemap Editor")), 0);
    window_ = gui::WindowWidget(0);
    QApplication::setActiveWindow(window_);
    QCoreApplication::processEvents();
  }
  void TearDown() override { gui::Shutdown(); }

  // The nine controls in their order of creation, "Box" and "Erstellen" checked.
  static void CreateControls() {
    gui::CreateCodeEditor(kCodeEditor, 10, 10, 250, 200);
    gui::CreateOptionButton(kBoxOption, 10, 220, 60, 30, QStringLiteral("Box"));
    gui::CreateOptionButton(kCircleOption, 70, 220, 60, 30, QStringLiteral("Kreis"));
    gui::CreateLabel(kAreaIdLabel, 140, 220, 80, 20, QStringLiteral("Area ID"));
    gui::CreateTextField(kAreaIdField, 130, 235, 80, 20, QStringLiteral("#AreaID"));
    gui::CreateButton(kLoadButton, 10, 320, 80, 50, QStringLiteral("Bild laden"));
    gui::CreateOptionButton(kCreateOption, 10, 260, 60, 30, QStringLiteral("Erstellen"));
    gui::CreateOptionButton(kMoveOption, 75, 260, 60, 30, QStringLiteral("Bewegen"));
    gui::CreateOptionButton(kDeleteOption, 140, 260, 60, 30, QStringLiteral("Löschen"));
    gui::SetControlState(kBoxOption, 1);
    gui::SetControlState(kCreateOption, 1);
  }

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

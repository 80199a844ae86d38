#pragma once
// A main window of 800 x 600 at the screen's top-left corner, released after each test.

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QRect>
#include <QWidget>

#include "gui/gui.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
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

inline gui::Event ControlEvent(int control, int type, QPoint cursor) {
  gui::Event event;
  event.kind = gui::kControlEvent;
  event.control = control;
  event.type = type;
  event.cursor = cursor;
  return event;
}

inline gui::Event Move(QPoint cursor) {
  gui::Event event;
  event.kind = gui::kMouseMove;
  event.cursor = cursor;
  return event;
}

inline gui::Event Release(QPoint cursor) {
  gui::Event event;
  event.kind = gui::kLeftRelease;
  event.cursor = cursor;
  return event;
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

  // The editor's nine controls in their order of creation.
  static void CreateEditorControls() {
    gui::CreateCodeEditor(16, 10, 10, 250, 200);
    gui::CreateOptionButton(11, 10, 220, 60, 30, QStringLiteral("Box"));
    gui::CreateOptionButton(12, 70, 220, 60, 30, QStringLiteral("Kreis"));
    gui::CreateLabel(21, 140, 220, 80, 20, QStringLiteral("Area ID"));
    gui::CreateTextField(20, 130, 235, 80, 20, QStringLiteral("#AreaID"));
    gui::CreateButton(17, 10, 320, 80, 50, QStringLiteral("Bild laden"));
    gui::CreateOptionButton(13, 10, 260, 60, 30, QStringLiteral("Erstellen"));
    gui::CreateOptionButton(14, 75, 260, 60, 30, QStringLiteral("Bewegen"));
    gui::CreateOptionButton(15, 140, 260, 60, 30, QStringLiteral("Löschen"));
    gui::SetControlState(11, 1);
    gui::SetControlState(13, 1);
  }

  // Every event that is pending now.
  static std::vector<gui::Event> TakeEvents() {
    std::vector<gui::Event> events;
    for (gui::Event event = gui::PollEvent(); event.kind != gui::kNoEvent; event = gui::PollEvent())
      events.push_back(event);
    return events;
  }

  QWidget* window_ = nullptr;
};

}  // namespace gui_test

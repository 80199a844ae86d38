// The main window and its nine controls at start.
#include <cstdio>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <QtTest/QTest>

#include "tests/app/app_test.h"
#include "tests/gui/dialog_driver.h"

namespace {

// Adds nothing to the fixture. The name groups the tests, and the state, drag and code line
// helpers they use come from the base class.
class MainWindow : public app_test::EditorTest {};

TEST_F(MainWindow, WindowIsFixedAtTheTopLeft) {
  QWidget* window = gui::WindowWidget(editor::kMainWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Zonemap Editor");
  EXPECT_EQ(window->size(), QSize(800, 600));
  // Equal minimum and maximum sizes are what keep the window from being resized. The size check
  // alone would also pass for a resizable window that happens to start at 800 x 600.
  EXPECT_EQ(window->minimumSize(), QSize(800, 600));
  EXPECT_EQ(window->maximumSize(), QSize(800, 600));
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  EXPECT_TRUE(window->isVisible());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// One row of the start table. The number finds the control and also labels a failure, and the
// place is relative to the parent widget, as QWidget::geometry gives it.
struct ControlCase {
  int number;
  QRect place;
  QString text;
  int state;  // option buttons: 1 or 0; others -1
};

TEST_F(MainWindow, ControlsStartAtTheirPlacesWithTheirTextsAndStates) {
  const ControlCase cases[] = {
      {editor::kCodeEditor, {10, 10, 250, 200}, "", -1},
      {editor::kBoxOption, {10, 220, 60, 30}, "Box", 1},
      {editor::kCircleOption, {70, 220, 60, 30}, "Kreis", 0},
      {editor::kAreaIdLabel, {140, 220, 80, 20}, "Area ID", -1},
      {editor::kAreaIdField, {130, 235, 80, 20}, "#AreaID", -1},
      {editor::kLoadButton, {10, 320, 80, 50}, "Bild laden", -1},
      {editor::kCreateOption, {10, 260, 60, 30}, "Erstellen", 1},
      {editor::kMoveOption, {75, 260, 60, 30}, "Bewegen", 0},
      {editor::kDeleteOption, {140, 260, 60, 30}, "Löschen", 0},
  };
  for (const ControlCase& c : cases) {
    QWidget* widget = gui::ControlWidget(c.number);
    // Stops the test here, since the checks below dereference the widget.
    ASSERT_NE(widget, nullptr) << c.number;
    EXPECT_EQ(widget->geometry(), c.place) << c.number;
    // The places in the table are relative to the parent, so they are window coordinates only
    // while this holds.
    EXPECT_EQ(widget->parentWidget(), gui::WindowWidget(editor::kMainWindow));
    EXPECT_EQ(gui::ControlText(c.number), c.text) << c.number;
    // Rows with -1 have no checked state to compare and skip this. Of the five option buttons, Box
    // and Erstellen start checked, one in each group.
    if (c.state >= 0) {
      EXPECT_EQ(gui::ControlState(c.number), c.state) << c.number;
    }
  }
  // The picture control does not exist until a picture is shown, so a test that needs it has to
  // show one first.
  EXPECT_FALSE(gui::IsControl(editor::kPictureControl));
  EXPECT_TRUE(Areas().empty());
}

TEST_F(MainWindow, TheTwoRadioGroupsAreIndependent) {
  gui_test::MouseClick(gui_test::ControlCentre(editor::kCircleOption));
  EXPECT_EQ(gui::ControlState(editor::kCircleOption), 1);
  EXPECT_EQ(gui::ControlState(editor::kBoxOption), 0);
  // Qt's auto-exclusive radio buttons with the same parent act as one group unless grouped
  // otherwise. All five options are children of the main window, so without separate groups the
  // click on Kreis would have unchecked Erstellen.
  EXPECT_EQ(gui::ControlState(editor::kCreateOption), 1);
  gui_test::MouseClick(gui_test::ControlCentre(editor::kDeleteOption));
  EXPECT_EQ(gui::ControlState(editor::kDeleteOption), 1);
  EXPECT_EQ(gui::ControlState(editor::kCreateOption), 0);
  EXPECT_EQ(gui::ControlState(editor::kCircleOption), 1);
  gui_test::MouseClick(gui_test::ControlCentre(editor::kDeleteOption));  // stays checked
  EXPECT_EQ(gui::ControlState(editor::kDeleteOption), 1);
}

TEST_F(MainWindow, CodeEditorScrollsAndKeepsItsUndo) {
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  EXPECT_EQ(code->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(code->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(code->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(code->isUndoRedoEnabled());
}

// Tab and Shift+Tab pressed on the real controls: they walk the controls that take the
// focus in creation order, the label passed over, and wrap round; in the code editor Tab
// inserts a tab instead.
TEST_F(MainWindow, TabWalksTheControlsInCreationOrderAndInsertsATabInTheEditor) {
  QWidget* window = gui::WindowWidget(editor::kMainWindow);
  window->activateWindow();
  // QApplication::focusWidget() is null while no window of the application is active, and the key
  // clicks below are sent to whatever it returns.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  code->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), code);
  EXPECT_EQ(code->toPlainText(), "\t");

  // Starts after the code editor and ends with it, because Tab pressed in the editor writes a tab
  // and does not move on. The step from Löschen to the editor is the wrap round to the control
  // created first.
  const int chain[] = {editor::kBoxOption,    editor::kCircleOption, editor::kAreaIdField,
                       editor::kLoadButton,   editor::kCreateOption, editor::kMoveOption,
                       editor::kDeleteOption, editor::kCodeEditor};
  gui::ControlWidget(chain[0])->setFocus();
  for (std::size_t i = 1; i < std::size(chain); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), gui::ControlWidget(chain[i])) << "Tab to " << chain[i];
  }
  // Continues from the code editor, where the forward walk ended. The index is unsigned and the
  // body reads i - 1, so the loop runs from 7 down to 1 and its last step lands on Box.
  for (std::size_t i = std::size(chain) - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), gui::ControlWidget(chain[i - 1]))
        << "Shift+Tab to " << chain[i - 1];
  }
  EXPECT_EQ(code->toPlainText(), "\t");  // only the Tab pressed in it wrote
}

// What a screen reader hears of each control, through Qt's accessibility interfaces: the
// option buttons are radio buttons, the field is named by its label, the code editor and the
// picture have German names, and the picture's description follows what it shows.
TEST_F(MainWindow, AssistiveTechnologyHearsRolesNamesAndWhatThePictureShows) {
  struct Case {
    int control;
    QAccessible::Role role;
    QString name;
  };
  const Case cases[] = {
      {editor::kCodeEditor, QAccessible::EditableText, "Codezeilen"},
      {editor::kBoxOption, QAccessible::RadioButton, "Box"},
      {editor::kCircleOption, QAccessible::RadioButton, "Kreis"},
      {editor::kAreaIdLabel, QAccessible::StaticText, "Area ID"},
      {editor::kAreaIdField, QAccessible::EditableText, "Area ID"},
      {editor::kLoadButton, QAccessible::Button, "Bild laden"},
      {editor::kCreateOption, QAccessible::RadioButton, "Erstellen"},
      {editor::kMoveOption, QAccessible::RadioButton, "Bewegen"},
      {editor::kDeleteOption, QAccessible::RadioButton, "Löschen"},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(gui::ControlWidget(c.control));
    ASSERT_NE(control, nullptr) << c.control;
    EXPECT_EQ(control->role(), c.role) << c.control;
    EXPECT_EQ(control->text(QAccessible::Name), c.name) << c.control;
  }
  // The matching name in the table could also come from a text set on the field itself. This
  // checks that the field is tied to the label widget, through exactly one label relation.
  QAccessibleInterface* field =
      QAccessible::queryAccessibleInterface(gui::ControlWidget(editor::kAreaIdField));
  const auto labels = field->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), gui::ControlWidget(editor::kAreaIdLabel));

  // Asks for the interface anew on each call, since the control does not exist before ShowPicture
  // and a kept pointer could outlive the widget it describes.
  const auto picture = [] {
    return QAccessible::queryAccessibleInterface(gui::ControlWidget(editor::kPictureControl));
  };
  ShowPicture();
  ASSERT_NE(picture(), nullptr);
  EXPECT_EQ(picture()->role(), QAccessible::Graphic);
  EXPECT_EQ(picture()->text(QAccessible::Name), "Bild");
  // The wording depends on the count: "keine Bereiche" for none, "1 Bereich" for one and "2
  // Bereiche" for two.
  EXPECT_EQ(picture()->text(QAccessible::Description), "grey.bmp, 200 × 150 Pixel, keine Bereiche");
  Drag(10, 20, 40, 60);
  EXPECT_EQ(picture()->text(QAccessible::Description), "grey.bmp, 200 × 150 Pixel, 1 Bereich");
  Drag(50, 20, 80, 60);
  EXPECT_EQ(picture()->text(QAccessible::Description), "grey.bmp, 200 × 150 Pixel, 2 Bereiche");
  // WritePicture serves here for the path it returns, which is then removed. The next drag makes
  // the editor read the file again, so the description loses its size and area count and says
  // there is no picture.
  std::remove(WritePicture("grey.bmp").c_str());
  Drag(90, 20, 95, 60);
  EXPECT_EQ(picture()->text(QAccessible::Description), "grey.bmp, kein Bild");
}

// Events through the real GUI layer: a drag on the picture control makes a box.
TEST_F(MainWindow, ADragOnThePictureThroughTheGuiLayerMakesABox) {
  ShowPicture();
  gui_test::MousePress(Client(10, 20));
  gui_test::MouseMove(Client(25, 40));
  gui_test::MouseRelease(Client(40, 60));
  // The mouse calls only leave events waiting in the GUI layer, and the editor sees them here. The
  // line holds the press point and the distance to the release, 40 - 10 = 30 and 60 - 20 = 40, so
  // the move in between leaves no trace in it.
  drivers::HandlePendingEvents(state_);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)"});
}

TEST_F(MainWindow, PressesWhereNoPictureIsOpenNoGesture) {
  // Window coordinates. With a 200 x 150 picture shown at (300, 10) this point would lie on it, at
  // (100, 90), so only the missing picture keeps the gesture from opening.
  gui_test::MouseClick(QPoint(400, 100));
  drivers::HandlePendingEvents(state_);
  EXPECT_FALSE(state_.dragging);
  EXPECT_TRUE(Lines().isEmpty());
}

}  // namespace

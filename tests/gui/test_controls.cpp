// Windows and controls: numbers, radio groups, texts, user data, focus and the code editor.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "gui/gui.h"
#include "tests/gui/dialog_driver.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

using ControlsTest = GuiTest;

// Checks the numbered controls of the gui layer by acting through the gui functions and then
// looking at the Qt widgets behind them. Most tests call CreateControls to fill the fixture's
// window, fetch a widget by its number with ControlWidget, and compare its Qt state or the gui
// getters with fixed values. Numbers, radio groups and user data are state shared by all gui
// calls, so the grouping test shuts the layer down and opens window 0 again after each case.
// Clicks and key strokes are simulated, and FocusedControl turns Qt's focus widget back into a
// number.
TEST_F(ControlsTest, WindowHasFixedClientAreaAtTopLeftWithCloseBoxOnly) {
  EXPECT_EQ(window_->size(), QSize(800, 600));
  // Minimum and maximum equal to the size are what keep the window from being resized.
  EXPECT_EQ(window_->minimumSize(), QSize(800, 600));
  EXPECT_EQ(window_->maximumSize(), QSize(800, 600));
  EXPECT_EQ(window_->frameGeometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(window_->windowTitle(), "Zonemap Editor");
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->windowState(), Qt::WindowNoState);

  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  EXPECT_TRUE(window_->autoFillBackground());
  EXPECT_EQ(window_->backgroundRole(), QPalette::Button);

  EXPECT_EQ(gui::OpenWindow(0, 0, 0, 100, 100, {}), -1) << "window number in use";
}

TEST_F(ControlsTest, ControlsGoIntoTheWindowAtTheirPlace) {
  CreateControls();
  for (int number : {16, 11, 12, 21, 20, 17, 13, 14, 15}) {
    QWidget* widget = gui::ControlWidget(number);
    // Asserted rather than expected, because the next lines dereference the widget.
    ASSERT_NE(widget, nullptr) << number;
    EXPECT_EQ(widget->parentWidget(), window_);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isEnabled());
  }
  EXPECT_EQ(gui::ControlWidget(20)->geometry(), QRect(130, 235, 80, 20));
  EXPECT_EQ(gui::ControlWidget(17)->geometry(), QRect(10, 320, 80, 50));
}

// Radio groups follow creation order: a run of option buttons is one group; any other
// control, or a new window, ends the run.
TEST_F(ControlsTest, OptionButtonsGroupByCreationOrder) {
  struct Case {
    std::string made;         // O option button, L label, F field, B button, E editor, P picture,
                              // W a new window
    std::vector<int> groups;  // the group of each option button, numbered as they appear
  };
  // In "EOOLFBOOO" the first two option buttons share group 0; the label, field and button after
  // them end that run once, not three times, so the last three form group 1.
  const std::vector<Case> cases = {
      {"OO", {0, 0}},  {"OLO", {0, 1}}, {"OFO", {0, 1}}, {"OBO", {0, 1}},
      {"OEO", {0, 1}}, {"OPO", {0, 1}}, {"OWO", {0, 1}}, {"EOOLFBOOO", {0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    std::vector<QButtonGroup*> groupOf;
    // Counts everything made, the new window too, so control numbers stay unique within a case: in
    // "OLO" the option buttons are 1 and 3.
    int number = 1;
    for (char kind : c.made) {
      switch (kind) {
        case 'O': {
          ASSERT_EQ(gui::CreateOptionButton(number, 0, 0, 50, 20, "o"), number);
          auto* button = qobject_cast<QAbstractButton*>(gui::ControlWidget(number));
          groupOf.push_back(button->group());
          break;
        }
        case 'L':
          gui::CreateLabel(number, 0, 0, 50, 20, "l");
          break;
        case 'F':
          gui::CreateTextField(number, 0, 0, 50, 20, "f");
          break;
        case 'B':
          gui::CreateButton(number, 0, 0, 50, 20, "b");
          break;
        case 'E':
          gui::CreateCodeEditor(number, 0, 0, 50, 20);
          break;
        case 'P':
          gui::CreatePictureControl(number, 0, 0, 50, 20);
          break;
        case 'W':
          // Number 1, because window 0 is already open.
          gui::OpenWindow(1, 0, 0, 100, 100, "w");
          break;
      }
      ++number;
    }
    std::map<QButtonGroup*, int> numbering;
    std::vector<int> groups;
    for (QButtonGroup* group : groupOf) {
      ASSERT_NE(group, nullptr);
      // emplace inserts a pointer only the first time and otherwise returns the existing entry, so
      // a group's number is how many groups were seen before it. Groups A, A, B give 0, 0, 1.
      groups.push_back(numbering.emplace(group, int(numbering.size())).first->second);
    }
    EXPECT_EQ(groups, c.groups);
    // The next case starts again at number 1, which would be refused while this case's controls
    // exist, and it needs a window to create them in.
    gui::Shutdown();
    gui::OpenWindow(0, 0, 0, 800, 600, "Zonemap Editor");
  }
}

TEST_F(ControlsTest, ClicksAndTheProgramKeepOneButtonOfEachGroupChecked) {
  CreateControls();
  struct Step {
    const char* what;
    // 0 means no action: the step only checks the state that CreateControls leaves.
    int number;
    int state;                 // for the program's steps; -1 for a click
    std::vector<int> checked;  // of 11, 12, 13, 14, 15
  };
  // Each step starts from what the one before left, so their order matters. Buttons 11 and 12 are
  // one group and 13 to 15 the other: clicking 15 clears 13 but leaves 12 checked. The last step
  // shows that the program, unlike a click, can leave a group with nothing checked.
  const std::vector<Step> steps = {
      {"start", 0, -1, {1, 0, 1, 0, 0}},
      {"click Kreis", 12, -1, {0, 1, 1, 0, 0}},
      {"click Kreis again", 12, -1, {0, 1, 1, 0, 0}},
      {"click Loeschen", 15, -1, {0, 1, 0, 0, 1}},
      {"click Box", 11, -1, {1, 0, 0, 0, 1}},
      {"program checks Bewegen", 14, 1, {1, 0, 0, 1, 0}},
      {"program checks Box, already checked", 11, 1, {1, 0, 0, 1, 0}},
      {"program unchecks Bewegen", 14, 0, {1, 0, 0, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.number != 0) {
      if (step.state < 0) {
        // The point is relative to the control; ClientPoint turns it into the client coordinates
        // that MouseClick takes.
        MouseClick(ClientPoint(step.number, QPoint(8, 15)));
      } else {
        gui::SetControlState(step.number, step.state);
      }
    }
    std::vector<int> checked;
    // All five are read after every step, so an unwanted change in the other group shows as well.
    for (int number : {11, 12, 13, 14, 15}) checked.push_back(gui::ControlState(number));
    EXPECT_EQ(checked, step.checked);
  }
}

TEST_F(ControlsTest, NumbersInUseAreRefusedAndPickedNumbersNeverCollide) {
  EXPECT_EQ(gui::CreateLabel(5, 0, 0, 10, 10, "a"), 5);
  EXPECT_EQ(gui::CreateButton(5, 0, 0, 10, 10, "b"), -1);
  EXPECT_EQ(gui::ControlText(5), "a") << "the refused creation left the first control alone";
  EXPECT_EQ(gui::CreateLabel(-7, 0, 0, 10, 10, "a"), -1);

  // A number that the caller chose in the picking range is passed over.
  EXPECT_EQ(gui::CreateLabel(100000, 0, 0, 10, 10, "c"), 100000);
  // With 100000 taken by the label, both picked numbers must lie above it and differ from each
  // other, even though the controls are of different kinds.
  const int first = gui::CreatePictureControl(gui::kPickNumber, 0, 0, 10, 10);
  const int second = gui::CreateTextField(gui::kPickNumber, 0, 0, 10, 10, "d");
  EXPECT_GT(first, 100000);
  EXPECT_GT(second, 100000);
  EXPECT_NE(first, second);
  EXPECT_TRUE(gui::IsControl(first));
  EXPECT_EQ(gui::ControlText(second), "d");

  const int window = gui::OpenWindow(gui::kPickNumber, 0, 0, 10, 10, "w");
  // The bound includes 100000 here: a window may get that number although a label holds it.
  EXPECT_GE(window, 100000);
  EXPECT_NE(gui::WindowWidget(window), nullptr);
}

TEST_F(ControlsTest, FreeingAControlFreesItsNumberAndUserData) {
  ASSERT_EQ(gui::CreateButton(5, 0, 0, 10, 10, "a"), 5);
  ASSERT_EQ(gui::CreateButton(6, 0, 0, 10, 10, "b"), 6);
  EXPECT_EQ(gui::ControlData(5), 0);
  gui::SetControlData(5, 1234);
  // -1 is stored like any other value, not treated as a sign for missing data.
  gui::SetControlData(6, -1);
  EXPECT_EQ(gui::ControlData(5), 1234);
  EXPECT_EQ(gui::ControlData(6), -1);
  EXPECT_NE(gui::ControlHandle(5), 0u);

  // A QPointer turns null when its object is destroyed, so the check after FreeControl shows that
  // the widget is gone at once and not merely scheduled for deletion.
  QPointer<QWidget> widget = gui::ControlWidget(5);
  gui::FreeControl(5);
  EXPECT_TRUE(widget.isNull());
  EXPECT_FALSE(gui::IsControl(5));
  EXPECT_EQ(gui::ControlWidget(5), nullptr);
  EXPECT_EQ(gui::ControlData(5), 0);
  EXPECT_EQ(gui::ControlHandle(5), 0u);
  EXPECT_EQ(gui::ControlData(6), -1);

  // The freed number can be used again, here by another kind of control, and the 1234 stored for
  // the old button must not reappear.
  EXPECT_EQ(gui::CreateLabel(5, 0, 0, 10, 10, "again"), 5);
  EXPECT_EQ(gui::ControlData(5), 0);
  gui::FreeControl(99);  // no such control: nothing happens
}

TEST_F(ControlsTest, TextsReadAndWriteForEveryKind) {
  CreateControls();
  gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
  struct Case {
    int number;
    QString initial;
    QString written;
    QString read;
  };
  // The editor keeps line breaks and tabs, the text field can be emptied, and the picture control
  // has no text: writing to it is ignored and reading gives an empty string.
  const std::vector<Case> cases = {
      {16, "", "line 1\nline 2\twith tab", "line 1\nline 2\twith tab"},
      {11, "Box", "Kasten", "Kasten"},
      {21, "Area ID", "Bereich", "Bereich"},
      {20, "#AreaID", "", ""},
      {17, "Bild laden", "Laden…", "Laden…"},
      {kPictureControl, "", "ignored", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(gui::ControlText(c.number), c.initial);
    gui::SetControlText(c.number, c.written);
    EXPECT_EQ(gui::ControlText(c.number), c.read);
  }
  EXPECT_EQ(gui::ControlText(99), "");
}

TEST_F(ControlsTest, LabelTakesNoMouseInputAndNoFocus) {
  CreateControls();
  auto* label = qobject_cast<QLabel*>(gui::ControlWidget(21));
  ASSERT_NE(label, nullptr);
  // With this attribute Qt passes a press on the label to the widget beneath it, here the window.
  EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
}

// A label's text starts at its top left corner, however tall the label is made.
TEST_F(ControlsTest, LabelTextStandsAtItsTopLeft) {
  CreateControls();
  // Made 60 pixels high so that vertically centred text, QLabel's default, would start well below
  // the limit of 8 checked at the end.
  ASSERT_EQ(gui::CreateLabel(40, 0, 0, 200, 60, QStringLiteral("Area ID")), 40);
  QWidget* label = gui::ControlWidget(40);
  const QImage shown = label->grab().toImage();
  QImage blank(shown.size(), shown.format());
  // The bottom right pixel, which the short text does not reach, supplies the background colour;
  // whatever differs from a picture filled with it is text.
  blank.fill(QColor::fromRgba(shown.pixel(shown.width() - 1, shown.height() - 1)));
  const QRect ink = Differing(shown, blank);
  // An empty rectangle has its top and left at 0 and would pass both limits, so a label that draws
  // nothing must fail here.
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.top(), 8);
  EXPECT_LT(ink.left(), 8);
}

TEST_F(ControlsTest, CodeEditorNeverWrapsKeepsItsSelectionVisibleAndTakesTabs) {
  CreateControls();
  QPlainTextEdit* editor = gui::CodeEditorWidget(16);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(gui::CodeEditorWidget(17), nullptr);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->frameShadow(), QFrame::Sunken);
  EXPECT_TRUE(editor->isUndoRedoEnabled());
  // 0 means no limit on the number of lines.
  EXPECT_EQ(editor->maximumBlockCount(), 0);
  const QPalette palette = editor->palette();
  // Qt draws with the inactive colours when the window is not the active one; equal colours keep
  // the selection just as visible then.
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
            palette.color(QPalette::Active, QPalette::HighlightedText));

  // A long line stays one line and can be scrolled to.
  gui::SetControlText(16, QString(400, u'x'));
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->document()->blockCount(), 1);
  EXPECT_GT(editor->horizontalScrollBar()->maximum(), 0);

  // End moves the cursor behind the 400 characters, so Tab and Return add to the end of the text.
  // Tab has to arrive as a character, which is why the focus is checked to be still on the editor.
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_Tab);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(gui::ControlText(16), QString(400, u'x') + "\t\n");
  EXPECT_EQ(QApplication::focusWidget(), editor);
}

// The number of the control with the keyboard focus, or -1.
int FocusedControl() {
  for (int number : {kCodeEditor, kBoxOption, kCircleOption, kAreaIdLabel, kAreaIdField,
                     kLoadButton, kCreateOption, kMoveOption, kDeleteOption, kPictureControl}) {
    // Without the first test a control that does not exist would match when nothing has the focus,
    // as both pointers are then null.
    if (gui::ControlWidget(number) && gui::ControlWidget(number) == QApplication::focusWidget())
      return number;
  }
  return -1;
}

TEST_F(ControlsTest, TabFollowsCreationOrderPassingLabelAndPicture) {
  CreateControls();
  gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
  // The control was created with size 0 by 0; the picture gives it something to show, so it is not
  // passed over merely for being empty.
  gui::SetPicture(kPictureControl, QImage(20, 20, QImage::Format_RGB32));
  gui::ControlWidget(11)->setFocus();
  ASSERT_EQ(FocusedControl(), 11);

  std::vector<int> forward;
  // Seven steps lead from 11 through the later controls, without label 21 and the picture, and
  // round to 16, which was created first. They end there because the editor keeps Tab for itself.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward.push_back(FocusedControl());
  }
  EXPECT_EQ(forward, (std::vector<int>{12, 20, 17, 13, 14, 15, 16}));

  // Going back starts from 17 and not from the editor, for the same reason; label 21 between 20
  // and 12 is passed over again.
  gui::ControlWidget(17)->setFocus();
  std::vector<int> backward;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    backward.push_back(FocusedControl());
  }
  EXPECT_EQ(backward, (std::vector<int>{20, 12, 11}));
}

}  // namespace
}  // namespace gui_test

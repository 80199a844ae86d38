// Which line is which area, shown on screen only: the area of the line that holds the code
// editor's caret is outlined on the picture, and while a move or delete gesture is held on an
// area, its line is marked in the code editor. Neither changes the text, its undo, the pairing
// or a pixel of the picture.
#include <QPaintEvent>
#include <QTest>
#include <QTextBlock>

#include <cstring>
#include <optional>

#include "app/area_lines.h"
#include "tests/app/app_test.h"

namespace {

using app_test::kGrey;

// The picture's pixels, to show that nothing drawn on screen changed them.
std::vector<std::uint32_t> PicturePixels() {
  const imaging::Picture* shown =
      imaging::GetPicture(zonemap::Record(editor::kPictureControl)->image);
  if (!shown) return {};
  return std::vector<std::uint32_t>(
      shown->pixels.get(), shown->pixels.get() + std::size_t(shown->width) * shown->height);
}

gui::Outline Box(int x0, int y0, int x1, int y1, bool coversNothing = false) {
  gui::Outline outline;
  outline.shape = gui::Outline::kBox;
  outline.corner = {x0, y0};
  outline.farCorner = {x1, y1};
  outline.coversNothing = coversNothing;
  return outline;
}

// Five areas and the user's lines around them:
//   0 "// mine"
//   1 A, a box from (10, 10) to (30, 30)
//   2 B, a box from (40, 40) to (60, 60)
//   3 N, a box dragged up and to the left, which covers no pixel
//   4 E's line with F's joined onto it: neither area's
class LineMarks : public app_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ShowPicture("g");
    code_ = gui::CodeEditorWidget(editor::kCodeEditor);
    Drag(10, 10, 30, 30);
    Drag(40, 40, 60, 60);
    Drag(100, 100, 90, 90);
    Drag(120, 10, 140, 30);
    Drag(150, 10, 170, 30);
    Caret(code_->document()->lastBlock().position());
    QTest::keyClick(code_, Qt::Key_Backspace);  // F's line joined onto E's
    Caret(0);
    QTest::keyClicks(code_, "// mine");
    QTest::keyClick(code_, Qt::Key_Return);
    drivers::HandlePendingEvents(state_);
  }

  void Caret(int position) {
    QTextCursor cursor(code_->document());
    cursor.setPosition(position);
    code_->setTextCursor(cursor);
  }
  void CaretToLine(int line) {
    Caret(code_->document()->findBlockByNumber(line).position() + 3);
    drivers::HandlePendingEvents(state_);
  }
  static gui::Outline Mark() { return gui::PictureMarkForTesting(editor::kPictureControl); }
  // The line the code editor marks; -1 for none.
  int MarkedLine() const {
    const auto marks = code_->extraSelections();
    return marks.isEmpty() ? -1 : marks.front().cursor.blockNumber();
  }

  QPlainTextEdit* code_ = nullptr;
};

TEST_F(LineMarks, TheCaretsLineOutlinesItsArea) {
  const std::vector<std::uint32_t> pixels = PicturePixels();
  const QString text = Text();
  const int undoSteps = code_->document()->availableUndoSteps();
  const std::optional<gui::Outline> expected[] = {
      std::nullopt,                 // the user's line
      Box(10, 10, 30, 30),          // A
      Box(40, 40, 60, 60),          // B
      Box(100, 100, 90, 90, true),  // N: dashed red
      std::nullopt,                 // two areas' characters
  };
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    CaretToLine(line);
    EXPECT_EQ(Mark(), expected[line].value_or(gui::Outline{}));
  }
  // On screen: A's outline in blue on its left side, nothing around B.
  CaretToLine(1);
  QCoreApplication::processEvents();
  const QImage painted = gui::ControlWidget(editor::kPictureControl)->grab().toImage();
  const QColor line = painted.pixelColor(10, 20);
  EXPECT_TRUE(line.blue() > 200 && line.red() < 50) << line.name().toStdString();
  EXPECT_EQ(painted.pixel(40, 50) & 0xFFFFFFu, kGrey);
  // Nothing of it reached the picture, the text, its undo or the pairing.
  EXPECT_EQ(PicturePixels(), pixels);
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(code_->document()->availableUndoSteps(), undoSteps);
  EXPECT_EQ(state_.lines->Line(0), 1);
}

TEST_F(LineMarks, TheOutlineFollowsAMoveAndGoesWithADelete) {
  CaretToLine(1);
  Mode(editor::kMoveOption);
  Drag(20, 20, 25, 27);
  drivers::HandlePendingEvents(state_);
  // The move left the caret after A's new line.
  EXPECT_EQ(code_->textCursor().blockNumber(), 1);
  EXPECT_EQ(Mark(), Box(15, 17, 35, 37));
  // The delete leaves the caret where the line began: on B's line now.
  DeleteAt(20, 25);
  drivers::HandlePendingEvents(state_);
  EXPECT_EQ(Mark(), Box(40, 40, 60, 60));
  // Another picture: its areas' lines are the user's, nothing is outlined.
  ShowPicture("h");
  CaretToLine(1);
  EXPECT_EQ(Mark(), gui::Outline{});
}

// A caret move repaints the old outline and the new one, nothing else.
TEST_F(LineMarks, ACaretMoveRepaintsOnlyTheOldAndTheNewOutline) {
  struct Spy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } spy;
  QWidget* control = gui::ControlWidget(editor::kPictureControl);
  CaretToLine(1);
  QCoreApplication::processEvents();
  control->installEventFilter(&spy);
  CaretToLine(2);
  QCoreApplication::processEvents();
  control->removeEventFilter(&spy);
  EXPECT_FALSE(spy.painted.isEmpty());
  // A's and B's outlines, two pixels wide each, inside and outside their corners.
  const QRegion outlines = QRegion(8, 8, 25, 25) + QRegion(38, 38, 25, 25);
  EXPECT_TRUE((spy.painted - outlines).isEmpty());
  EXPECT_FALSE(spy.painted.intersects(QRect(13, 13, 15, 15)));  // not A's inside
}

// While a move or delete gesture is held on an area, its line is marked, and the text and its
// undo stay as they were; the release takes the mark away. A gesture held on nothing, or a
// create, marks nothing, and while the button is held the drag view shows in place of the
// caret's outline.
TEST_F(LineMarks, AHeldGestureMarksItsAreasLine) {
  CaretToLine(0);
  struct Held {
    int mode;
    QPoint press;
    int line;
  };
  for (const Held& held :
       {Held{editor::kMoveOption, {50, 50}, 2}, Held{editor::kMoveOption, {80, 80}, -1},
        Held{editor::kDeleteOption, {20, 20}, 1}, Held{editor::kCreateOption, {50, 50}, -1}}) {
    SCOPED_TRACE(held.line);
    const QString text = Text();
    const int undoSteps = code_->document()->availableUndoSteps();
    Mode(held.mode);
    Press(held.press.x(), held.press.y());
    drivers::HandlePendingEvents(state_);
    EXPECT_EQ(MarkedLine(), held.line);
    EXPECT_EQ(Mark(), gui::Outline{});
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(code_->document()->availableUndoSteps(), undoSteps);
    Release(held.press.x(), held.press.y());
    drivers::HandlePendingEvents(state_);
    EXPECT_EQ(MarkedLine(), -1);
  }
}

// A line marked while it lies outside the code editor's view is scrolled into it.
TEST_F(LineMarks, AMarkedLineOutsideTheViewIsScrolledIntoIt) {
  CaretToLine(0);
  for (int i = 0; i < 60; ++i) QTest::keyClick(code_, Qt::Key_Return);
  Caret(0);
  code_->ensureCursorVisible();
  Mode(editor::kMoveOption);
  Press(50, 50);
  drivers::HandlePendingEvents(state_);
  const int line = MarkedLine();
  ASSERT_EQ(line, 62);
  const QRect shown = code_->viewport()->rect();
  const QRect marked = code_->cursorRect(QTextCursor(code_->document()->findBlockByNumber(line)));
  EXPECT_TRUE(shown.contains(marked)) << marked.y();
  EXPECT_EQ(code_->textCursor().position(), 0) << "the caret stays";
  Release(50, 50);
}

}  // namespace

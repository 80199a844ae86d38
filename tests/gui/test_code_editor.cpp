// The code editor's input: whatever the user types, composes, pastes or drops goes in with the
// plain character format, whatever format the text beside it carries; a selection typed over
// comes back whole with one undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <utility>
#include <vector>

#include "gui/for_testing.h"
#include "gui/gui.h"
#include "tests/text_edits.h"

namespace {

using text_edits::Compose;
using text_edits::DropAtCaret;
using text_edits::Paste;
using text_edits::Select;

// A format the program could give its own text.
QTextCharFormat Marked() {
  QTextCharFormat format;
  format.setProperty(QTextFormat::UserProperty + 1, 7);
  return format;
}

struct InputCase {
  const char* name;
  // The caret or selection, by position in "ab\ncd" (all of it marked), and the input.
  int anchor, position;
  std::function<void(QPlainTextEdit*)> input;
  QString text;    // afterwards
  QString marked;  // of it, what keeps the mark
  int undos = 1;   // that take the input back
};

void PrintTo(const InputCase& c, std::ostream* out) {
  *out << c.name;
}

class CodeEditorInput : public ::testing::TestWithParam<InputCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(gui::OpenWindow(0, 0, 0, 800, 600, "Zonemap Editor"), 0);
    ASSERT_EQ(gui::CreateCodeEditor(16, 10, 10, 250, 200), 16);
    editor_ = gui::CodeEditorWidget(16);
    editor_->setFocus();
  }
  void TearDown() override { gui::Shutdown(); }

  // Every character that is not `marked`'s own carries the plain format.
  ::testing::AssertionResult PlainBeside(const QString& marked) const {
    QString kept;
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat() == Marked()) {
          kept += fragment.text();
        } else if (fragment.charFormat() != QTextCharFormat()) {
          return ::testing::AssertionFailure()
                 << "\"" << fragment.text().toStdString() << "\" carries another format";
        }
      }
    }
    if (kept != marked)
      return ::testing::AssertionFailure() << "marked: \"" << kept.toStdString() << "\"";
    return ::testing::AssertionSuccess();
  }

  QPlainTextEdit* editor_ = nullptr;
};

TEST_P(CodeEditorInput, GoesInPlainAndOneUndoTakesItBack) {
  const InputCase& c = GetParam();
  QTextCursor(editor_->document()).insertText("ab\ncd", Marked());
  Select(editor_, c.anchor, c.position);
  editor_->document()->setModified(false);  // the user's input starts an undo step of its own
  c.input(editor_);
  EXPECT_EQ(editor_->toPlainText(), c.text);
  EXPECT_TRUE(PlainBeside(c.marked));
  for (int i = 0; i < c.undos; ++i) QTest::keyClick(editor_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor_->toPlainText(), "ab\ncd");
  EXPECT_TRUE(PlainBeside("abcd"));
}

INSTANTIATE_TEST_SUITE_P(
    CodeEditor, CodeEditorInput,
    ::testing::Values(
        InputCase{"key_after", 2, 2, [](QPlainTextEdit* e) { QTest::keyClicks(e, ";x"); },
                  "ab;x\ncd", "abcd"},
        InputCase{"key_before", 3, 3, [](QPlainTextEdit* e) { QTest::keyClicks(e, "//"); },
                  "ab\n//cd", "abcd"},
        // AltGr, which some systems report as Ctrl+Alt, types.
        InputCase{"altgr_key", 2, 2,
                  [](QPlainTextEdit* e) {
                    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_At, QStringLiteral("@"),
                                        Qt::ControlModifier | Qt::AltModifier);
                  },
                  "ab@\ncd", "abcd"},
        InputCase{"key_over_a_selection", 1, 4, [](QPlainTextEdit* e) { QTest::keyClicks(e, "q"); },
                  "aqd", "ad"},
        InputCase{"tab", 2, 2, [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_Tab); },
                  "ab\t\ncd", "abcd"},
        InputCase{"return_then_keys", 1, 1,
                  [](QPlainTextEdit* e) {
                    QTest::keyClick(e, Qt::Key_Return);
                    QTest::keyClicks(e, "x");
                  },
                  "a\nxb\ncd", "abcd", 2},
        InputCase{"composed_after", 2, 2,
                  [](QPlainTextEdit* e) {
                    Compose(e, "^", "");
                    Compose(e, "", "\u00ea");
                  },
                  "ab\u00ea\ncd", "abcd"},
        InputCase{"composed_over_a_selection", 0, 2,
                  [](QPlainTextEdit* e) { Compose(e, "", "\u00ea"); }, "\u00ea\ncd", "cd"},
        InputCase{"composition_replacing_before_the_caret", 2, 2,
                  [](QPlainTextEdit* e) { Compose(e, "", "\u00ea", -1, 1); }, "a\u00ea\ncd", "acd"},
        InputCase{"pasted_after", 2, 2, [](QPlainTextEdit* e) { Paste(e, "p1\np2"); },
                  "abp1\np2\ncd", "abcd"},
        InputCase{"pasted_over_a_selection", 1, 4, [](QPlainTextEdit* e) { Paste(e, "p"); }, "apd",
                  "ad"},
        InputCase{"pasted_line_separator", 2, 2,
                  [](QPlainTextEdit* e) { Paste(e, u"x\u2028y"_qs); }, "abx\ny\ncd", "abcd"},
        InputCase{"dropped", 2, 2,
                  [](QPlainTextEdit* e) {
                    QMimeData dropped;
                    dropped.setText("dr");
                    DropAtCaret(e, dropped);
                  },
                  "abdr\ncd", "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each caret move and change of the text is reported as a control event of the code editor;
// at most one of them waits in the queue, however much the user types before it is taken.
TEST_F(CodeEditorInput, ChangesAreReportedOnceWhileTheyWait) {
  for (gui::Event e = gui::PollEventForTesting(); e.kind != gui::kNoEvent;
       e = gui::PollEventForTesting()) {
  }
  QTest::keyClicks(editor_, "abc");
  QTest::keyClick(editor_, Qt::Key_Left);
  const gui::Event first = gui::PollEventForTesting();
  EXPECT_EQ(first.kind, gui::kControlEvent);
  EXPECT_EQ(first.control, 16);
  EXPECT_EQ(first.type, gui::kCodeEditorChanged);
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kNoEvent);
  QTest::keyClick(editor_, Qt::Key_Right);
  EXPECT_EQ(gui::PollEventForTesting().type, gui::kCodeEditorChanged);
}

// After each input the caret stands after it, and Down goes on from that column, as after
// input anywhere else.
TEST_F(CodeEditorInput, DownGoesOnFromTheColumnAfterTheInput) {
  const std::vector<std::pair<const char*, std::function<void(QPlainTextEdit*)>>> inputs = {
      {"typed", [](QPlainTextEdit* e) { QTest::keyClicks(e, "xyz"); }},
      {"pasted", [](QPlainTextEdit* e) { Paste(e, "xyz"); }},
      {"composed", [](QPlainTextEdit* e) { Compose(e, "", "xyz"); }},
      {"dropped",
       [](QPlainTextEdit* e) {
         QMimeData dropped;
         dropped.setText("xyz");
         DropAtCaret(e, dropped);
       }},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    editor_->setPlainText("abcdefgh\nabcdefgh");
    Select(editor_, 1, 1);
    input(editor_);
    QTest::keyClick(editor_, Qt::Key_Down);
    EXPECT_EQ(editor_->textCursor().positionInBlock(), 4);
    EXPECT_EQ(editor_->textCursor().blockNumber(), 1);
  }
}

// A composition still open is finished where it was begun, as typed text.
TEST_F(CodeEditorInput, AnOpenCompositionIsFinishedWhereItWasBegun) {
  QTextCursor(editor_->document()).insertText("ab\ncd", Marked());
  Select(editor_, 1, 1);
  Compose(editor_, "^", "");
  EXPECT_EQ(editor_->toPlainText(), "ab\ncd");
  gui::FinishComposition(editor_);
  EXPECT_EQ(editor_->toPlainText(), "a^b\ncd");
  EXPECT_TRUE(PlainBeside("abcd"));
  EXPECT_EQ(editor_->textCursor().block().layout()->preeditAreaText(), "");
  // Nothing open: nothing changes.
  gui::FinishComposition(editor_);
  EXPECT_EQ(editor_->toPlainText(), "a^b\ncd");
}

}  // namespace

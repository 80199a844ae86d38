// The text of a code line, and the code editor's line operations.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "app/code_lines.h"
#include "app/control_numbers.h"

namespace {

using editor::CodeEditor_AppendLine;
using editor::CodeEditor_LineCount;
using editor::CodeEditor_RemoveLine;
using editor::CodeEditor_ReplaceLine;

struct LineCase {
  QString gadget, areaId;
  ZonemapArea area;
  QString expected;
};

constexpr std::int32_t kBox = kZonemapBox, kCircle = kZonemapCircle;

TEST(CodeLine, Build) {
  const LineCase cases[] = {
      {"#AreaGadget",
       "#AreaID",
       {.x = 10, .y = 20, .height = 40, .width = 30, .type = kBox, .radius = 10},
       "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)"},
      {"#AreaGadget",
       "#AreaID",
       {.x = 40, .y = 60, .height = -40, .width = -30, .type = kBox, .radius = 10},
       "ZonemapGadget_AddArea(#AreaGadget,#AreaID,40,60,-30,-40)"},
      {"#AreaGadget",
       "#AreaID",
       {.x = 100, .y = 50, .type = kCircle, .radius = 25},
       "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,50,0,0,1,25)"},
      // The radius plays no part in a box line, width and height none in a circle line, the
      // area's gadget and id none in either.
      {"g", "i", {.type = kBox, .radius = 99}, "ZonemapGadget_AddArea(g,i,0,0,0,0)"},
      {"g",
       "i",
       {.height = 8, .width = 7, .type = kCircle, .radius = 0},
       "ZonemapGadget_AddArea(g,i,0,0,0,0,1,0)"},
      {"g",
       "i",
       {.x = 1, .y = 2, .height = 4, .width = 3, .type = 5, .radius = 6},
       "ZonemapGadget_AddArea(g,i,1,2,0,0,1,6)"},
      {"",
       "",
       {.x = 1, .y = 2, .height = 4, .width = 3, .type = kBox, .radius = 10},
       "ZonemapGadget_AddArea(,,1,2,3,4)"},
      {"g",
       "i",
       {.gadget = editor::kPictureControl,
        .id = editor::kAreaId,
        .x = 1,
        .y = 2,
        .height = 4,
        .width = 3,
        .type = kBox},
       "ZonemapGadget_AddArea(g,i,1,2,3,4)"},
      // Texts go in unchanged: commas, spaces, parentheses, quotes, any Unicode.
      {"a b",
       "a,b",
       {.x = 1, .y = 2, .height = 4, .width = 3, .type = kBox, .radius = 10},
       "ZonemapGadget_AddArea(a b,a,b,1,2,3,4)"},
      {"\"q\")",
       "Ünï😀",
       {.x = 1, .y = 2, .type = kCircle, .radius = 3},
       "ZonemapGadget_AddArea(\"q\"),Ünï😀,1,2,0,0,1,3)"},
      {"g",
       "i",
       {.x = -2147483647 - 1,
        .y = 2147483647,
        .height = 0,
        .width = -2147483647 - 1,
        .type = kBox,
        .radius = 10},
       "ZonemapGadget_AddArea(g,i,-2147483648,2147483647,-2147483648,0)"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(editor::CodeLine_Build(c.gadget, c.areaId, c.area), c.expected);
  }
}

class CodeEditor : public ::testing::Test {
 protected:
  QString Text() const { return editor_.toPlainText(); }
  void SetUserText(const QString& text) { editor_.setPlainText(text); }
  QPlainTextEdit editor_;
};

TEST_F(CodeEditor, AppendJoinsWithOneLineBreak) {
  CodeEditor_AppendLine(&editor_, "a");
  EXPECT_EQ(Text(), "a");
  CodeEditor_AppendLine(&editor_, "b");
  EXPECT_EQ(Text(), "a\nb");
  EXPECT_EQ(editor_.textCursor().position(), 3);  // caret after the new line
}

TEST_F(CodeEditor, AppendGoesToTheEndWhereverTheCaretIs) {
  SetUserText("a\nb");
  QTextCursor cursor = editor_.textCursor();
  cursor.setPosition(0);
  editor_.setTextCursor(cursor);
  CodeEditor_AppendLine(&editor_, "c");
  EXPECT_EQ(Text(), "a\nb\nc");
}

TEST_F(CodeEditor, AUserLineBreakAtTheEndLeavesAnEmptyLine) {
  SetUserText("a\n");
  CodeEditor_AppendLine(&editor_, "b");
  EXPECT_EQ(Text(), "a\n\nb");
  EXPECT_EQ(CodeEditor_LineCount(&editor_), 3);
}

struct LineOpCase {
  const char* name;
  QString before;
  bool remove;  // otherwise replace with "X"
  int index;
  QString after;
  int caret;
  int from = 0, to = INT_MAX;  // the columns a replace writes over
};

class LineOps : public CodeEditor, public ::testing::WithParamInterface<LineOpCase> {};

TEST_P(LineOps, EditOneLine) {
  const LineOpCase& c = GetParam();
  SetUserText(c.before);
  if (c.remove) {
    CodeEditor_RemoveLine(&editor_, c.index);
  } else {
    CodeEditor_ReplaceLine(&editor_, c.index, "X", {}, c.from, c.to);
  }
  EXPECT_EQ(Text(), c.after);
  if (c.caret >= 0) {
    EXPECT_EQ(editor_.textCursor().position(), c.caret);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeEditor, LineOps,
    ::testing::Values(
        LineOpCase{"replace_first", "aa\nbb\ncc", false, 0, "X\nbb\ncc", 1},
        LineOpCase{"replace_middle", "aa\nbb\ncc", false, 1, "aa\nX\ncc", 4},
        LineOpCase{"replace_last", "aa\nbb\ncc", false, 2, "aa\nbb\nX", 7},
        LineOpCase{"replace_empty_line", "aa\n\ncc", false, 1, "aa\nX\ncc", 4},
        LineOpCase{"replace_missing", "aa\nbb", false, 2, "aa\nbb", -1},
        LineOpCase{"replace_negative", "aa\nbb", false, -1, "aa\nbb", -1},
        LineOpCase{"replace_in_empty", "", false, 0, "", -1},
        // Part of a line: the rest of it stays; columns are kept in the line.
        LineOpCase{"replace_columns", "aa\nb12b\ncc", false, 1, "aa\nbXb\ncc", 5, 1, 3},
        LineOpCase{"replace_at_column", "aa\nbb", false, 1, "aa\nbXb", 5, 1, 1},
        LineOpCase{"replace_columns_past_the_end", "aa\nbb", false, 0, "aX\nbb", 2, 1, 9},
        LineOpCase{"replace_columns_reversed", "aa\nbb", false, 0, "aXa\nbb", 2, 1, 0},
        LineOpCase{"remove_first", "aa\nbb\ncc", true, 0, "bb\ncc", 0},
        LineOpCase{"remove_middle", "aa\nbb\ncc", true, 1, "aa\ncc", 3},
        LineOpCase{"remove_last", "aa\nbb\ncc", true, 2, "aa\nbb", 5},
        LineOpCase{"remove_only", "aa", true, 0, "", 0},
        LineOpCase{"remove_trailing_empty", "aa\n", true, 1, "aa", 2},
        LineOpCase{"remove_missing", "aa\nbb", true, 5, "aa\nbb", -1},
        LineOpCase{"remove_in_empty", "", true, 0, "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeEditor, EachOperationIsOneUndoStep) {
  CodeEditor_AppendLine(&editor_, "a");
  CodeEditor_AppendLine(&editor_, "b");
  CodeEditor_ReplaceLine(&editor_, 0, "c");
  CodeEditor_RemoveLine(&editor_, 1);
  EXPECT_EQ(Text(), "c");
  const char* history[] = {"c\nb", "a\nb", "a", ""};
  for (const char* before : history) {
    editor_.undo();
    EXPECT_EQ(Text(), before);
  }
}

// The text written carries the format given; writing what a line already holds, in the same
// format, is no edit at all: the undo stack does not grow.
TEST_F(CodeEditor, WrittenTextCarriesItsFormatAndASameWriteIsNoStep) {
  QTextCharFormat marked;
  marked.setProperty(QTextFormat::UserProperty + 7, 42);
  SetUserText("aa");
  CodeEditor_AppendLine(&editor_, "bb", marked);
  const QTextBlock line = editor_.document()->lastBlock();
  EXPECT_EQ(line.begin().fragment().charFormat(), marked);
  const int steps = editor_.document()->availableUndoSteps();
  CodeEditor_ReplaceLine(&editor_, 1, "bb", marked);
  EXPECT_EQ(editor_.document()->availableUndoSteps(), steps);
  EXPECT_EQ(editor_.textCursor().position(), 5);
  // The same characters in another format are written.
  CodeEditor_ReplaceLine(&editor_, 1, "bb");
  EXPECT_GT(editor_.document()->availableUndoSteps(), steps);
  EXPECT_EQ(editor_.document()->lastBlock().begin().fragment().charFormat(), QTextCharFormat());
}

// Characters that the editor would store or show as a break go into a line as U+FFFD, so
// that a line stays one line on screen, in the text and in what is copied out.
TEST_F(CodeEditor, ALineStaysOneLineWhateverItHolds) {
  for (const char16_t c : {u'\n', u'\r', u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
    SCOPED_TRACE(int(c));
    SetUserText("");
    CodeEditor_AppendLine(&editor_, QString("a") + QChar(c) + "b");
    CodeEditor_AppendLine(&editor_, "c");
    CodeEditor_ReplaceLine(&editor_, 1, QString("d") + QChar(c) + QChar(c));
    EXPECT_EQ(Text(), "a\uFFFDb\nd\uFFFD\uFFFD");
    EXPECT_EQ(CodeEditor_LineCount(&editor_), 2);
  }
}

TEST_F(CodeEditor, LineCount) {
  EXPECT_EQ(CodeEditor_LineCount(&editor_), 0);
  SetUserText("a");
  EXPECT_EQ(CodeEditor_LineCount(&editor_), 1);
  SetUserText("a\nb");
  EXPECT_EQ(CodeEditor_LineCount(&editor_), 2);
}

}  // namespace

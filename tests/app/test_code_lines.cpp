// The text of a code line, and the code editor's line operations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <functional>
#include <vector>

#include "app/code_lines.h"
#include "app/control_numbers.h"
#include "tests/app/text_edits.h"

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
};

class LineOps : public CodeEditor, public ::testing::WithParamInterface<LineOpCase> {};

TEST_P(LineOps, EditOneLine) {
  const LineOpCase& c = GetParam();
  SetUserText(c.before);
  if (c.remove) {
    CodeEditor_RemoveLine(&editor_, c.index);
  } else {
    CodeEditor_ReplaceLine(&editor_, c.index, "X");
  }
  EXPECT_EQ(Text(), c.after);
  if (c.caret >= 0) {
    EXPECT_EQ(editor_.textCursor().position(), c.caret);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeEditor, LineOps,
    ::testing::Values(LineOpCase{"replace_first", "aa\nbb\ncc", false, 0, "X\nbb\ncc", 1},
                      LineOpCase{"replace_middle", "aa\nbb\ncc", false, 1, "aa\nX\ncc", 4},
                      LineOpCase{"replace_last", "aa\nbb\ncc", false, 2, "aa\nbb\nX", 7},
                      LineOpCase{"replace_empty_line", "aa\n\ncc", false, 1, "aa\nX\ncc", 4},
                      LineOpCase{"replace_missing", "aa\nbb", false, 2, "aa\nbb", -1},
                      LineOpCase{"replace_negative", "aa\nbb", false, -1, "aa\nbb", -1},
                      LineOpCase{"replace_in_empty", "", false, 0, "", -1},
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

// The pairing of areas with their lines through edits of the text: which line each of three
// areas (lines "xx", "yy", "zz") names afterwards, -1 for none.
struct FollowCase {
  const char* name;
  std::function<void(QPlainTextEdit& editor)> edit;
  QString text;  // the text after the edit
  std::vector<int> lines;
};

void PrintTo(const FollowCase& c, std::ostream* out) {
  *out << c.name;
}

// Replaces the characters from `from` to `to` with `text`, as one edit of the user's.
void UserEdit(QPlainTextEdit& editor, int from, int to, const QString& text) {
  QTextCursor cursor(editor.document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
}

void Caret(QPlainTextEdit& editor, int position) {
  QTextCursor cursor(editor.document());
  cursor.setPosition(position);
  editor.setTextCursor(cursor);
}

class Follow : public CodeEditor, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(Follow, EachAreaNamesItsOwnLineOrNone) {
  const FollowCase& c = GetParam();
  editor::AreaLines* lines = editor::AreaLines::Attach(&editor_);
  for (const char* line : {"xx", "yy", "zz"}) lines->Append(line);
  c.edit(editor_);
  EXPECT_EQ(Text(), c.text);
  std::vector<int> named;
  for (int area = 0; area < lines->AreaCount(); ++area) named.push_back(lines->Line(area));
  EXPECT_EQ(named, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    AreaLines, Follow,
    ::testing::Values(
        FollowCase{"no_edit", [](QPlainTextEdit&) {}, "xx\nyy\nzz", {0, 1, 2}},
        FollowCase{"line_typed_at_top",
                   [](QPlainTextEdit& e) { UserEdit(e, 0, 0, "t\n"); },
                   "t\nxx\nyy\nzz",
                   {1, 2, 3}},
        FollowCase{"typed_at_start_then_break",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 3, 3, "ab");
                     UserEdit(e, 5, 5, "\n");
                   },
                   "xx\nab\nyy\nzz",
                   {0, 2, 3}},
        FollowCase{"break_at_start",
                   [](QPlainTextEdit& e) { UserEdit(e, 3, 3, "\n"); },
                   "xx\n\nyy\nzz",
                   {0, 2, 3}},
        FollowCase{"break_inside",
                   [](QPlainTextEdit& e) { UserEdit(e, 4, 4, "\n"); },
                   "xx\ny\ny\nzz",
                   {0, 1, 3}},
        FollowCase{"break_at_end",
                   [](QPlainTextEdit& e) { UserEdit(e, 5, 5, "\n"); },
                   "xx\nyy\n\nzz",
                   {0, 1, 3}},
        // Typed over: what came is the user's, like text deleted and typed anew.
        FollowCase{"text_typed_over",
                   [](QPlainTextEdit& e) { UserEdit(e, 3, 5, "q"); },
                   "xx\nq\nzz",
                   {0, -1, 2}},
        FollowCase{"text_deleted_then_typed",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 3, 5, "");
                     UserEdit(e, 3, 3, "q");
                   },
                   "xx\nq\nzz",
                   {0, -1, 2}},
        FollowCase{"typed_over_with_the_same_letter",
                   [](QPlainTextEdit& e) { UserEdit(e, 3, 5, "y"); },
                   "xx\ny\nzz",
                   {0, -1, 2}},
        FollowCase{"start_typed_over_with_a_break",
                   [](QPlainTextEdit& e) { UserEdit(e, 3, 4, "a\nb"); },
                   "xx\na\nby\nzz",
                   {0, 2, 3}},
        FollowCase{
            "line_deleted", [](QPlainTextEdit& e) { UserEdit(e, 3, 6, ""); }, "xx\nzz", {0, -1, 1}},
        FollowCase{"line_deleted_with_the_break_before",
                   [](QPlainTextEdit& e) { UserEdit(e, 2, 5, ""); },
                   "xx\nzz",
                   {0, -1, 1}},
        FollowCase{"text_emptied",
                   [](QPlainTextEdit& e) { UserEdit(e, 3, 5, ""); },
                   "xx\n\nzz",
                   {0, -1, 2}},
        // A line that holds characters of two areas is neither's; split again, it is.
        FollowCase{"joined_to_the_line_before",
                   [](QPlainTextEdit& e) { UserEdit(e, 2, 3, ""); },
                   "xxyy\nzz",
                   {-1, -1, 1}},
        FollowCase{"joined_and_split_again",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 2, 3, "");
                     UserEdit(e, 2, 2, "\n");
                   },
                   "xx\nyy\nzz",
                   {0, 1, 2}},
        FollowCase{"joined_over_an_empty_line",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 3, 3, "\n");
                     UserEdit(e, 3, 4, "");
                   },
                   "xx\nyy\nzz",
                   {0, 1, 2}},
        FollowCase{"across_two_lines",
                   [](QPlainTextEdit& e) { UserEdit(e, 1, 4, ""); },
                   "xy\nzz",
                   {-1, -1, 1}},
        FollowCase{"last_line_with_the_break_before",
                   [](QPlainTextEdit& e) { UserEdit(e, 5, 8, ""); },
                   "xx\nyy",
                   {0, 1, -1}},
        FollowCase{
            "everything", [](QPlainTextEdit& e) { UserEdit(e, 0, 8, ""); }, "", {-1, -1, -1}},
        FollowCase{"set_as_a_whole",
                   [](QPlainTextEdit& e) { e.setPlainText("xx\nyy\nzz"); },
                   "xx\nyy\nzz",
                   {-1, -1, -1}},
        // One edit of two places, as text dragged within the editor makes: Qt reports one
        // span over both, and the lines between keep their areas.
        FollowCase{"line_dragged_to_the_end",
                   [](QPlainTextEdit& e) { app_test::Drop(&e, 2, 5, 8); },
                   "xx\nzz\nyy",
                   {0, -1, 1}},
        FollowCase{"word_dragged_over_less_than_itself",
                   [](QPlainTextEdit& e) {
                     e.setPlainText("");
                     editor::AreaLines* lines = editor::AreaLines::Attach(&e);
                     lines->Clear();
                     for (const char* line : {"aaaa b", "c", "dd"}) lines->Append(line);
                     app_test::Drop(&e, 0, 4, 7);  // "aaaa" to the start of "c"
                   },
                   " b\naaaac\ndd",
                   {0, 1, 2}},
        // A copy dropped elsewhere while a line is selected: the selection stays.
        FollowCase{"copy_dropped_while_a_line_is_selected",
                   [](QPlainTextEdit& e) { app_test::Drop(&e, 3, 5, 8, true); },
                   "xx\nyy\nzzyy",
                   {0, 1, 2}},
        FollowCase{"word_dragged_into_another_line",
                   [](QPlainTextEdit& e) { app_test::Drop(&e, 0, 1, 7); },
                   "x\nyy\nzxz",
                   {0, 1, 2}},
        // An input method's text, which Qt reports as a change of the whole line.
        FollowCase{"input_method_text_at_the_end",
                   [](QPlainTextEdit& e) {
                     Caret(e, 5);
                     app_test::Compose(&e, "^", "");
                     app_test::Compose(&e, "", "\u00ea");
                   },
                   "xx\nyy\u00ea\nzz",
                   {0, 1, 2}},
        FollowCase{"input_method_text_over_the_line",
                   [](QPlainTextEdit& e) {
                     QTextCursor cursor(e.document());
                     cursor.setPosition(3);
                     cursor.setPosition(5, QTextCursor::KeepAnchor);
                     e.setTextCursor(cursor);
                     app_test::Compose(&e, "", "y");
                   },
                   "xx\ny\nzz",
                   {0, -1, 2}},
        // Undo brings the text back, as the user's.
        FollowCase{"deletion_undone",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 3, 6, "");
                     e.undo();
                   },
                   "xx\nyy\nzz",
                   {0, -1, 2}},
        FollowCase{"typing_undone_and_redone",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 0, 0, "t\n");
                     e.undo();
                     e.redo();
                   },
                   "t\nxx\nyy\nzz",
                   {1, 2, 3}},
        // The program's own edits.
        FollowCase{"replaced",
                   [](QPlainTextEdit& e) { editor::AreaLines::Of(&e)->Replace(1, "Y"); },
                   "xx\nY\nzz",
                   {0, 1, 2}},
        // A rewrite changes only what differs; undone, the rest is still the area's.
        FollowCase{"replaced_and_undone",
                   [](QPlainTextEdit& e) {
                     editor::AreaLines::Of(&e)->Replace(1, "yq");
                     e.undo();
                   },
                   "xx\nyy\nzz",
                   {0, 1, 2}},
        FollowCase{"replaced_wholly_and_undone",
                   [](QPlainTextEdit& e) {
                     editor::AreaLines::Of(&e)->Replace(1, "Y");
                     e.undo();
                   },
                   "xx\nyy\nzz",
                   {0, -1, 2}},
        FollowCase{"appended_undone_and_redone",
                   [](QPlainTextEdit& e) {
                     e.undo();
                     e.redo();
                   },
                   "xx\nyy\nzz",
                   {0, 1, -1}},
        FollowCase{"removed",
                   [](QPlainTextEdit& e) { editor::AreaLines::Of(&e)->Remove(1); },
                   "xx\nzz",
                   {0, 1}},
        FollowCase{"removed_without_a_line",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 3, 6, "");
                     editor::AreaLines::Of(&e)->Remove(1);
                     editor::AreaLines::Of(&e)->Replace(1, "Z");
                   },
                   "xx\nZ",
                   {0, 1}},
        FollowCase{"appended_after_a_user_line",
                   [](QPlainTextEdit& e) {
                     UserEdit(e, 8, 8, "\n");
                     editor::AreaLines::Of(&e)->Append("ww");
                   },
                   "xx\nyy\nzz\n\nww",
                   {0, 1, 2, 4}},
        FollowCase{"cleared",
                   [](QPlainTextEdit& e) {
                     editor::AreaLines::Of(&e)->Clear();
                     editor::AreaLines::Of(&e)->Append("ww");
                   },
                   "xx\nyy\nzz\nww",
                   {3}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The pairing of areas with their lines through edits of the text, made as a person makes
// them in the code editor (keys, pastes, an input method, drag and drop, undo and redo), and
// through the program's own edits.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/area_lines.h"
#include "gui/gui.h"
#include "tests/text_edits.h"

namespace {

using editor::AreaLines;
using text_edits::Compose;
using text_edits::Drop;
using text_edits::Replace;
using text_edits::Select;

// Which line each area names after an edit, -1 for none. The areas start as three lines
// "xx", "yy" and "zz", written by the program.
struct FollowCase {
  // Used as the last part of the test's name through the lambda at the end of the suite, so it
  // must be unique among the cases and hold nothing but letters, digits and underscores, as
  // GoogleTest demands of parameter names.
  const char* name;
  // Gets the editor for what a person does and the AreaLines for what the program does, so one
  // case can mix both in a chosen order. It runs once the three starting lines are written.
  std::function<void(QPlainTextEdit* editor, AreaLines& lines)> edit;
  QString text;  // the text after the edit
  // Indexed by area, with lines counted from zero. Its length checks the number of areas too: {0,
  // -1, 1} says that area 1 still exists but has no line, while {0, 1} says that only two areas
  // are left.
  std::vector<int> lines;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const FollowCase& c, std::ostream* out) {
  *out << c.name;
}

// Selecting from `at` to `at` puts the caret there with nothing selected, so the keys insert and
// overwrite nothing. A case that types over text makes its own selection and calls
// QTest::keyClicks itself. Positions count characters, with a line break as one.
void Keys(QPlainTextEdit* editor, int at, const char* text) {
  Select(editor, at, at);
  QTest::keyClicks(editor, text);
}

// `times` counts undo steps, not characters: Qt merges keys typed in a row into one step, so a
// single undo can take back a run of ten digits.
void Undo(QPlainTextEdit* editor, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
}

// Works only directly after undos: an edit made in between drops the steps that could be redone.
void Redo(QPlainTextEdit* editor, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
}

// The text emptied and the areas forgotten, then `areas` written anew.
void Anew(QPlainTextEdit* editor, AreaLines& lines, std::initializer_list<const char*> areas) {
  // characterCount() includes the separator that ends the last paragraph, so the last caret
  // position is one less: "xx\nyy\nzz" counts 9 characters and is selected whole from 0 to 8.
  Select(editor, 0, editor->document()->characterCount() - 1);
  QTest::keyClick(editor, Qt::Key_Delete);
  // Clear() forgets the areas but leaves the text standing, as the "cleared" case expects, so the
  // text had to be deleted on its own.
  lines.Clear();
  // The first line goes into the empty text itself, with no blank line before it. After {"aaaa",
  // "bbbb", "cc"} the areas' texts therefore begin at positions 0, 5 and 10, which the cases that
  // use this count on.
  for (const char* line : areas) lines.Append(line);
}

// Builds a window, a code editor and an AreaLines anew for each case, so no text, undo step or
// area carries over from one case to the next.
class Follow : public ::testing::TestWithParam<FollowCase> {
 protected:
  // A failed ASSERT here ends the setup, and GoogleTest then skips the test body, so the body
  // never runs with a null editor or AreaLines. TearDown() still runs, and resetting an empty
  // pointer there does nothing.
  void SetUp() override {
    ASSERT_EQ(gui::OpenWindow(0, 0, 0, 800, 600, "Zonemap Editor"), 0);
    // The call has to give back the control number it was passed, since the widget is looked up by
    // that same number on the next line.
    ASSERT_EQ(gui::CreateCodeEditor(16, 10, 10, 250, 200), 16);
    editor_ = gui::CodeEditorWidget(16);
    editor_->setFocus();
    // Made while the editor is still empty, so it is in place before the first change of the text.
    lines_ = std::make_unique<AreaLines>(editor_);
  }
  void TearDown() override {
    // The AreaLines goes first, while the editor it was built on is still there; the other way
    // round it could be left with a pointer to a widget that Shutdown() took away.
    lines_.reset();
    gui::Shutdown();
  }

  // Not owned: it is the widget that belongs to control 16, valid from SetUp() until Shutdown().
  QPlainTextEdit* editor_ = nullptr;
  // Held by pointer because it can be built only once SetUp() has an editor for it, and because
  // TearDown() must destroy it before the window, not when the fixture itself dies.
  std::unique_ptr<AreaLines> lines_;
};

// Writes the three lines, runs the case's edit, then compares the text and the pairing. Each
// Append() is an undo step of its own, so a case that undoes more than it did itself reaches into
// these starting lines.
TEST_P(Follow, EachAreaNamesItsOwnLineOrNone) {
  const FollowCase& c = GetParam();
  // The positions in the cases count in this text, unless a case writes its own: the x's stand at
  // 0 and 1, the y's at 3 and 4, the z's at 6 and 7, the breaks at 2 and 5, and the end is 8.
  for (const char* line : {"xx", "yy", "zz"}) lines_->Append(line);
  c.edit(editor_, *lines_);
  // EXPECT and not ASSERT, so that the pairing is reported even when the text differs. A wrong
  // text points to the edit or the program's rewrite, a right text with wrong lines to the pairing
  // alone.
  EXPECT_EQ(editor_->toPlainText(), c.text);
  std::vector<int> named;
  // The count is read after the edit because Append(), Remove() and Clear() in a case change it.
  // Deletions by the user do not: those areas stay and give -1.
  for (int area = 0; area < lines_->AreaCount(); ++area) named.push_back(lines_->Line(area));
  EXPECT_EQ(named, c.lines);
}

// Each case becomes a test of its own, such as
// AreaLines/Follow.EachAreaNamesItsOwnLineOrNone/no_edit, so one can be run alone by a filter.
INSTANTIATE_TEST_SUITE_P(AreaLines, Follow,
                         ::testing::Values(FollowCase{"no_edit",
                                                      [](QPlainTextEdit*, AreaLines&) {},
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"line_typed_at_top",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        // Inserted right before area 0's first character.
                                                        // The new line must not pass to area 0 for touching
                                                        // its text; all three areas move down by one.
                                                        Replace(e, 0, 0, "t\n");
                                                      },
                                                      "t\nxx\nyy\nzz",
                                                      {1, 2, 3}},
                                           FollowCase{"typed_at_start_then_break",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Keys(e, 3, "ab");
                                                        Replace(e, 5, 5, "\n");
                                                      },
                                                      "xx\nab\nyy\nzz",
                                                      {0, 2, 3}},
                                           FollowCase{"break_at_start",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 3, "\n");
                                                      },
                                                      "xx\n\nyy\nzz",
                                                      {0, 2, 3}},
                                           FollowCase{"break_inside",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 4, 4, "\n");
                                                      },
                                                      "xx\ny\ny\nzz",
                                                      {0, 1, 3}},
                                           FollowCase{"break_at_end",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 5, 5, "\n");
                                                      },
                                                      "xx\nyy\n\nzz",
                                                      {0, 1, 3}},
                                           // Typed over: what came is the user's, like text deleted
                                           // and typed anew.
                                           FollowCase{"text_typed_over",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Select(e, 3, 5);
                                                        QTest::keyClicks(e, "q");
                                                      },
                                                      "xx\nq\nzz",
                                                      {0, -1, 2}},
                                           FollowCase{"text_deleted_then_typed",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 5, "");
                                                        // The line is empty at this point and 3 is both its
                                                        // start and its end. Typing where the area's text
                                                        // used to be must not give the line back to the
                                                        // area.
                                                        Keys(e, 3, "q");
                                                      },
                                                      "xx\nq\nzz",
                                                      {0, -1, 2}},
                                           FollowCase{"typed_over_with_the_same_letter",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 5, "y");
                                                      },
                                                      "xx\ny\nzz",
                                                      {0, -1, 2}},
                                           FollowCase{"start_typed_over_with_a_break",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 4, "a\nb");
                                                      },
                                                      "xx\na\nby\nzz",
                                                      {0, 2, 3}},
                                           FollowCase{"line_deleted",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 6, "");
                                                      },
                                                      "xx\nzz",
                                                      {0, -1, 1}},
                                           FollowCase{"line_deleted_with_the_break_before",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        // Takes the break before "yy" instead of the one
                                                        // after. The text ends the same as in the case
                                                        // above, and the pairing must not depend on which of
                                                        // the two breaks went.
                                                        Replace(e, 2, 5, "");
                                                      },
                                                      "xx\nzz",
                                                      {0, -1, 1}},
                                           FollowCase{"text_emptied",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 5, "");
                                                      },
                                                      "xx\n\nzz",
                                                      {0, -1, 2}},
                                           // A line that holds characters of two areas is
                                           // neither's; split again, it is.
                                           FollowCase{"joined_to_the_line_before",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 2, 3, "");
                                                      },
                                                      "xxyy\nzz",
                                                      {-1, -1, 1}},
                                           FollowCase{"joined_and_split_again",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 2, 3, "");
                                                        // The break returns exactly between the last x and
                                                        // the first y, and both areas have their lines
                                                        // again. The -1 of a joined line thus follows from
                                                        // the text as it stands and is not remembered.
                                                        Replace(e, 2, 2, "\n");
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"joined_over_an_empty_line",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 3, "\n");
                                                        // The text is "xx\n\nyy\nzz" here, and the break at
                                                        // 3 that goes is the one between the empty line and
                                                        // "yy". The joined line holds characters of one area
                                                        // only, so area 1 names it.
                                                        Replace(e, 3, 4, "");
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"across_two_lines",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        // Removes "x\ny" and leaves one character of each
                                                        // area on the same line. That is a shared line just
                                                        // like a plain join, even though each area also lost
                                                        // a character.
                                                        Replace(e, 1, 4, "");
                                                      },
                                                      "xy\nzz",
                                                      {-1, -1, 1}},
                                           FollowCase{"last_line_with_the_break_before",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        // The last line has no break after it, so the one
                                                        // before goes with it. Area 2 has no line left, and
                                                        // the others do not move.
                                                        Replace(e, 5, 8, "");
                                                      },
                                                      "xx\nyy",
                                                      {0, 1, -1}},
                                           FollowCase{"everything",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 0, 8, "");
                                                      },
                                                      "",
                                                      {-1, -1, -1}},
                                           // The same text pasted over everything: the user's,
                                           // however it looks.
                                           FollowCase{"pasted_over_everything",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 0, 8, "xx\nyy\nzz");
                                                      },
                                                      "xx\nyy\nzz",
                                                      {-1, -1, -1}},
                                           // A copy of a line pasted elsewhere is the user's; the
                                           // line itself keeps its area.
                                           FollowCase{"line_copied_to_the_end",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 8, 8, "\nyy");
                                                      },
                                                      "xx\nyy\nzz\nyy",
                                                      {0, 1, 2}},
                                           // Text dragged within the editor: one edit of two
                                           // places; the lines between keep their areas, what was
                                           // dropped is the user's.
                                           FollowCase{"line_dragged_to_the_end",
                                                      [](QPlainTextEdit* e,
                                                         AreaLines&) { Drop(e, 2, 5, 8); },
                                                      "xx\nzz\nyy",
                                                      {0, -1, 1}},
                                           FollowCase{
                                               "word_dragged_over_less_than_itself",
                                               [](QPlainTextEdit* e, AreaLines& lines) {
                                                 // In "aaaa b\nc\ndd" the c stands at 7, only three
                                                 // characters past the end of the dragged word, which
                                                 // is four long. The place the word leaves and the
                                                 // place it lands are thus closer together than the
                                                 // word's own length.
                                                 Anew(e, lines, {"aaaa b", "c", "dd"});
                                                 Drop(e, 0, 4, 7);  // "aaaa" to the start of "c"
                                               },
                                               " b\naaaac\ndd",
                                               {0, 1, 2}},
                                           FollowCase{"copy_dropped_while_a_line_is_selected",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Drop(e, 3, 5, 8, true);
                                                      },
                                                      "xx\nyy\nzzyy",
                                                      {0, 1, 2}},
                                           FollowCase{
                                               "word_dragged_into_another_line",
                                               [](QPlainTextEdit* e, AreaLines&) {
                                                 Drop(e, 0, 1, 7);
                                               },
                                               "x\nyy\nzxz",
                                               {0, 1, 2}},
                                           // An input method's text, which Qt reports as a change
                                           // of the whole line.
                                           FollowCase{"input_method_text_at_the_end",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Select(e, 5, 5);
                                                        // Leaves "^" as an open composition at the end of
                                                        // the line; the next call ends it and commits the
                                                        // finished letter.
                                                        Compose(e, "^", "");
                                                        // The y's lie within the range reported as changed
                                                        // although they were kept. Taking that whole range
                                                        // as replaced would wrongly leave area 1 without a
                                                        // line.
                                                        Compose(e, "", "\u00ea");
                                                      },
                                                      "xx\nyy\u00ea\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"input_method_text_over_the_line",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Select(e, 3, 5);
                                                        // The committed y replaces the selected "yy". As
                                                        // with the same letter typed by key, it must not
                                                        // pass for one of the old ones, even though here the
                                                        // reported range covers the whole line.
                                                        Compose(e, "", "y");
                                                      },
                                                      "xx\ny\nzz",
                                                      {0, -1, 2}},
                                           // Undo and redo take the text back to an earlier state,
                                           // and who wrote each character with it.
                                           FollowCase{"deletion_undone",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 6, "");
                                                        // Area 1 had no line after the deletion and must get
                                                        // the same one back, so what belonged to it has to
                                                        // outlast the text's absence.
                                                        Undo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"typing_undone_and_redone",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 0, 0, "t\n");
                                                        Undo(e);
                                                        // The undo removes the user's line and the redo
                                                        // restores it, still as the user's: the areas go
                                                        // from {1, 2, 3} to {0, 1, 2} and back again.
                                                        Redo(e);
                                                      },
                                                      "t\nxx\nyy\nzz",
                                                      {1, 2, 3}},
                                           FollowCase{"typed_over_undone",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Select(e, 3, 5);
                                                        QTest::keyClicks(e, "q");
                                                        // One undo takes back the q and the deletion of the
                                                        // selected text together, as they were one edit.
                                                        // Both y's are the area's again.
                                                        Undo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           // Typing undone after a click elsewhere, then a
                                           // character of the line deleted.
                                           FollowCase{
                                               "undone_after_a_click_then_a_character_deleted",
                                               [](QPlainTextEdit* e, AreaLines&) {
                                                 Keys(e, 5, "q");
                                                 Select(e, 0, 0);
                                                 // The caret stands at 0 while the undo removes the q
                                                 // at 5, so the caret does not tell where the text
                                                 // changed. A wrong guess would shift who wrote what.
                                                 Undo(e);
                                                 // Deletes the first y. The one left must still count
                                                 // as area 1's, which shows whether the undo before
                                                 // it was followed at the right place.
                                                 Replace(e, 3, 4, "");
                                               },
                                               "xx\ny\nzz",
                                               {0, 1, 2}},
                                           // The line deleted, brought back, the click elsewhere,
                                           // and deleted again by redo.
                                           FollowCase{"redone_after_a_click",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Replace(e, 3, 6, "");
                                                        Undo(e);
                                                        Select(e, 0, 0);
                                                        // The redo deletes "yy\n" at 3 while the caret was
                                                        // put at 0. Area 1 must lose its line by this, and
                                                        // not area 0, whose text is next to the caret.
                                                        Redo(e);
                                                      },
                                                      "xx\nzz",
                                                      {0, -1, 1}},
                                           // Several undos in a row, each over text the one before
                                           // shifted: "bbbb" broken in two, "cc" joined onto its
                                           // last "b", ten keys at the top, an "x" before that "b"
                                           // and a "q" at the end, all taken back. The line "bcc"
                                           // holds a character of area 1.
                                           FollowCase{"three_undos_after_typing",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Anew(e, lines, {"aaaa", "bbbb", "cc"});
                                                        Replace(e, 8, 8, "\n");
                                                        // After the break at 8 the text is
                                                        // "aaaa\nbbb\nb\ncc", and the character at 10 is the
                                                        // break between the lone b and "cc". Removing it
                                                        // makes "bcc", a line shared by areas 1 and 2.
                                                        Replace(e, 10, 11, "");
                                                        Keys(e, 0, "0123456789");
                                                        // The ten digits moved the lone b from 9 to 19, so
                                                        // the x goes right before it. That puts the end of
                                                        // the text at 23, where the q follows.
                                                        Keys(e, 19, "x");
                                                        Keys(e, 23, "q");
                                                        Undo(e, 3);
                                                      },
                                                      "aaaa\nbbb\nbcc",
                                                      {0, 1, -1}},
                                           FollowCase{"three_undos_after_a_deletion",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Anew(e, lines, {"aaaa", "bbbb", "cc"});
                                                        Replace(e, 8, 8, "\n");
                                                        Replace(e, 10, 11, "");
                                                        Keys(e, 0, "0123456789");
                                                        Select(e, 19, 19);
                                                        // Deletes the lone b, which the digits had moved to
                                                        // 19, so "cc" is alone on its line until the undo
                                                        // and the end of the text is at 21.
                                                        QTest::keyClick(e, Qt::Key_Delete);
                                                        Keys(e, 21, "q");
                                                        Undo(e, 3);
                                                      },
                                                      "aaaa\nbbb\nbcc",
                                                      {0, 1, -1}},
                                           // The program's own edits.
                                           FollowCase{"replaced",
                                                      [](QPlainTextEdit*, AreaLines& lines) {
                                                        // The new text shares no character with "yy", and
                                                        // still area 1 keeps its line. What the program
                                                        // writes through Replace() is the area's own, while
                                                        // the same change made by typing would leave the
                                                        // area with none.
                                                        lines.Replace(1, "Y");
                                                      },
                                                      "xx\nY\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"replaced_and_undone",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        // The new text shares its first letter with the old
                                                        // "yy"; the "Y" of the next case shares none. In
                                                        // both, a single undo takes back the whole rewrite
                                                        // and the area has its line again.
                                                        lines.Replace(1, "yq");
                                                        Undo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"replaced_wholly_and_undone",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        lines.Replace(1, "Y");
                                                        Undo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           // A rewrite whose characters come back in another order:
                                           // undone, every one of them is the area's again, and the
                                           // next rewrite takes them all.
                                           FollowCase{"digits_rotated_and_undone",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Anew(e, lines, {"a,12", "b"});
                                                        lines.Replace(0, "a,21");
                                                        Undo(e);
                                                        // Shows whether the undo gave back each character.
                                                        // Replace() leaves the user's text at either end of
                                                        // the area's characters, so if the last digit of
                                                        // "a,12" had come back as the user's, the line would
                                                        // read "a,332".
                                                        lines.Replace(0, "a,33");
                                                      },
                                                      "a,33\nb",
                                                      {0, 1}},
                                           // The user's text around the area's own characters stays
                                           // through a rewrite; what the user put between them
                                           // goes.
                                           FollowCase{"replaced_between_the_users_text",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Keys(e, 5, ";");
                                                        Keys(e, 3, "/* a */");
                                                        lines.Replace(1, "Y");
                                                      },
                                                      "xx\n/* a */Y;\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"replaced_over_the_users_text_inside",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Keys(e, 4, "q");
                                                        // The line reads "yqy": the q stands between the
                                                        // area's first and last characters, and the rewrite
                                                        // takes everything from the one to the other.
                                                        lines.Replace(1, "Y");
                                                      },
                                                      "xx\nY\nzz",
                                                      {0, 1, 2}},
                                           // Keys right after a line the program wrote, where the
                                           // caret stands, are the user's.
                                           FollowCase{"typed_right_after_an_appended_line",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        // No Select() comes first, because the point is the
                                                        // caret's place after the last Append(), the end of
                                                        // "zz". If these keys were taken for the area's
                                                        // text, the rewrite to "Z" would swallow them.
                                                        QTest::keyClicks(e, "; // z");
                                                        lines.Replace(2, "Z");
                                                      },
                                                      "xx\nyy\nZ; // z",
                                                      {0, 1, 2}},
                                           // An input method's composition open while the program
                                           // writes is finished where it was begun, as the user's
                                           // text.
                                           FollowCase{"composing_while_replaced",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Select(e, 5, 5);
                                                        Compose(e, "^", "");
                                                        // The "^" is still an open composition here. The
                                                        // rewrite has to settle it into the text behind the
                                                        // "Y" and keep it out of the area's characters.
                                                        lines.Replace(1, "Y");
                                                        // A second rewrite proves whose the "^" is: as part
                                                        // of the area's text it would be gone now, and as
                                                        // the user's it stays behind "Yy".
                                                        lines.Replace(1, "Yy");
                                                      },
                                                      "xx\nYy^\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"composing_while_appended",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Select(e, 4, 4);
                                                        Compose(e, "^", "");
                                                        lines.Append("ww");
                                                        // Typed without a Select(), the k lands behind "ww",
                                                        // so the caret stands at the end of the appended
                                                        // line. Like other keys it is the user's, and it
                                                        // outlasts the rewrite to "W".
                                                        QTest::keyClicks(e, "k");
                                                        lines.Replace(3, "W");
                                                      },
                                                      "xx\ny^y\nzz\nWk",
                                                      {0, 1, 2, 3}},
                                           FollowCase{"appended_undone_and_redone",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Undo(e);
                                                        // The undo takes "zz" away along with its break. The
                                                        // redo must bring it back as area 2's text, not as
                                                        // something the user put in.
                                                        Redo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"two_appended_undone_and_redone",
                                                      [](QPlainTextEdit* e, AreaLines&) {
                                                        Undo(e, 2);
                                                        // Each Append() is undone and redone as its own
                                                        // step, and each line has to return to the area it
                                                        // was written for: "yy" to 1 and "zz" to 2.
                                                        Redo(e, 2);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 1, 2}},
                                           FollowCase{"removed",
                                                      [](QPlainTextEdit*, AreaLines& lines) {
                                                        // Takes the area away along with its line, so the
                                                        // later areas move down by one number: "zz" is area
                                                        // 1 from here on. A line deleted by the user leaves
                                                        // the numbers alone.
                                                        lines.Remove(1);
                                                      },
                                                      "xx\nzz",
                                                      {0, 1}},
                                           FollowCase{"removed_with_the_users_text",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Keys(e, 5, ";");
                                                        // The line goes whole, the user's ";" included.
                                                        // Replace() keeps such text around the area's own,
                                                        // but Remove() leaves no line behind to hold it.
                                                        lines.Remove(1);
                                                      },
                                                      "xx\nzz",
                                                      {0, 1}},
                                           // The line of an area that is gone, brought back, is the
                                           // user's.
                                           FollowCase{"removed_and_undone",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        lines.Remove(1);
                                                        Undo(e);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {0, 2}},
                                           FollowCase{"removed_without_a_line",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Replace(e, 3, 6, "");
                                                        // The area has no line left to delete, so the text
                                                        // must stay as it is and only the numbering changes:
                                                        // "zz" turns from area 2 into area 1.
                                                        lines.Remove(1);
                                                        lines.Replace(1, "Z");
                                                      },
                                                      "xx\nZ",
                                                      {0, 1}},
                                           FollowCase{"appended_after_a_user_line",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        Replace(e, 8, 8, "\n");
                                                        lines.Append("ww");
                                                      },
                                                      "xx\nyy\nzz\n\nww",
                                                      {0, 1, 2, 4}},
                                           FollowCase{"cleared",
                                                      [](QPlainTextEdit*, AreaLines& lines) {
                                                        lines.Clear();
                                                        lines.Append("ww");
                                                      },
                                                      "xx\nyy\nzz\nww",
                                                      {3}},
                                           FollowCase{"cleared_and_undone",
                                                      [](QPlainTextEdit* e, AreaLines& lines) {
                                                        lines.Replace(2, "Z");
                                                        lines.Clear();
                                                        lines.Append("ww");
                                                        // Clear() is no step in the text's history, so the
                                                        // two undos take back "ww" and then the rewrite to
                                                        // "Z". The restored "zz" belonged to an area that
                                                        // was forgotten and must not go to the one there is,
                                                        // which has lost its own line.
                                                        Undo(e, 2);
                                                      },
                                                      "xx\nyy\nzz",
                                                      {-1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

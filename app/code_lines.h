#pragma once
// The generated code lines and the code editor's line operations.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QTextCursor>

#include "zonemap/zonemap.h"

class QPlainTextEdit;

namespace editor {

// The numbers a code line holds after its two texts: x, y, width and height for a box; x, y,
// 0, 0, the circle's type and the radius for any other type.
using CodeLineNumbers = std::vector<std::int32_t>;
CodeLineNumbers CodeLine_Numbers(const ZonemapArea& area);
// The code line of one area: a box line of six arguments for a box, a circle line of eight
// for any other type. The texts go in exactly as given, the numbers as plain signed decimals;
// the area's gadget and id play no part.
QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area);

// Each is one ordinary, undoable edit of the code editor; the caret ends after the line
// written, or where the removed text began. A line index the editor does not have changes
// nothing. A line is written as one line of the editor whatever it holds: a character the
// editor would show or store as a break is written as U+FFFD. A rewrite changes only the
// characters that differ, so that undoing it in the editor takes back just those.
void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line);
void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line);
void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index);
// The number of lines the editor holds; 0 when it is empty.
int CodeEditor_LineCount(QPlainTextEdit* editor);

// Which line of the editor belongs to which area of the current picture. Every character of
// the text is either the user's or written by the program for one area: an area's characters
// are those of the line the program last wrote for it that are still there. Its line is the
// first line that holds one of them, unless that line also holds a character of another area;
// an area whose characters are all gone has no line, and its gestures change no text.
// Characters that the user's typing, pasting, dropping, undo or redo bring in are the user's.
class AreaLines : public QObject {
 public:
  // Makes the pairing of `editor`'s text, which lives as long as the editor; a second call
  // gives the same one.
  static AreaLines* Attach(QPlainTextEdit* editor);
  // The pairing attached to `editor`; null when there is none.
  static AreaLines* Of(QPlainTextEdit* editor);

  // Appends `line` as the line of a new last area.
  void Append(const QString& line);
  // Rewrites the line of area `area` with `line`; nothing when it has none.
  void Replace(int area, const QString& line);
  // Removes the line of area `area`, when it has one, and the area from the pairing: the
  // later areas move one index down.
  void Remove(int area);
  // Forgets every area; their lines stay as the user's.
  void Clear();

  // The index of area `area`'s line in the editor; -1 when it has none.
  int Line(int area);
  int AreaCount() const { return int(areas_.size()); }

 private:
  explicit AreaLines(QPlainTextEdit* editor);

  // What is left of the line last written for one area: the stretch from its first remaining
  // character to its last, held by two cursors that Qt carries through every single insertion
  // and removal, also inside one edit of several steps and inside undo and redo. Text typed at
  // either end falls outside; text brought in between is recorded as the user's.
  struct Written {
    QTextCursor start;
    QTextCursor end;         // keeps its place when text is inserted right at it
    QString text;            // the characters between the two, as last seen
    std::vector<bool> mine;  // for each of them, whether it was written for the area
    bool Gone() const { return mine.empty(); }
  };

  // What an edit of the user's did, as the editor's selection before it and its caret after
  // it tell: the characters from `from` to `to` came, and those that went stood at `gap`
  // (positions after the edit). A drop removes its selection and inserts it before the caret;
  // any other edit replaces the selection, or characters beside the caret, with what now
  // stands before the caret.
  struct UserEdit {
    int from = 0, to = 0, gap = 0;
  };

  // Qt reports an edit only as one span around everything it touched (a drop's two places, an
  // input method's whole line); the characters between each area's cursors tell what it did.
  void Follow(int position, int removed, int added);
  void RememberSelection();
  // Undo and redo set the caret after the edit was reported, where their last step was; their
  // span is read again once that caret is known: at the next edit or question.
  void Settle();
  // Reads again the stretch of every area that reaches from `from` to `to`.
  void Reread(int from, int to, const UserEdit* edit, int caret);
  void Update(Written& written, const UserEdit* edit, int caret);
  // Whether `written` holds a character of its area between `from` and `to`.
  bool Holds(const Written& written, int from, int to) const;
  // The area's stretch made the whole of editor line `index`, all of it the area's.
  void Own(Written& written, int index);

  QPlainTextEdit* editor_;
  std::vector<Written> areas_;
  int redoSteps_ = 0;
  int length_ = 0;                                         // of the text, before the edit
  int selectionStart_ = 0, selectionEnd_ = 0, caret_ = 0;  // before the edit
  std::optional<std::pair<int, int>> replayed_;            // the span of an undo or redo to settle
};

}  // namespace editor

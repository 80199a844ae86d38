#pragma once
// The generated code lines and the code editor's line operations.

#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

#include "zonemap/zonemap.h"

class QPlainTextEdit;

namespace editor {

// The code line of one area: a box line of six arguments for a box, a circle line of eight
// for any other type. The texts go in exactly as given, the numbers as plain signed decimals;
// the area's gadget and id play no part.
QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area);

// Each is one ordinary, undoable edit of the code editor; the caret ends after the inserted
// text, or where the removed text began. A line index the editor does not have changes nothing.
void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line);
void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line);
void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index);
// The number of lines the editor holds; 0 when it is empty.
int CodeEditor_LineCount(QPlainTextEdit* editor);

// The lines the program wrote for the current picture's areas, one per area in area order,
// followed through every change of the editor's text: the user's typing, pasting, deleting,
// undo and redo, and the program's own edits. An area's line is the line that holds the first
// character of the line written for it (or, once that character is edited away, the line's
// first character then). An area loses its line for good when that line is joined to the one
// before it, when its start goes together with its line break, when all of its characters are
// deleted, or when an edit's reach cannot be followed; its gestures then change no text. No
// line ever belongs to two areas.
class AreaLines : public QObject {
 public:
  // The pairing of `editor`'s text, made on first use; it lives as long as the editor.
  static AreaLines* Of(QPlainTextEdit* editor);

  // Appends `line` as the line of a new last area.
  void Append(const QString& line);
  // Rewrites the line of area `area` with `line`; nothing when it has none.
  void Replace(int area, const QString& line);
  // Removes the line of area `area`, when it has one, and the area from the pairing: the
  // later areas move one index down.
  void Remove(int area);
  // Forgets every area; their lines stay as the user's.
  void Clear() { lines_.clear(); }

  // The index of area `area`'s line in the editor; -1 when it has none.
  int Line(int area) const;
  int AreaCount() const { return int(lines_.size()); }

 private:
  explicit AreaLines(QPlainTextEdit* editor);
  // Carries every line over a change of the text: `removed` characters at `position`
  // replaced by `added` ones. Qt reports an edit of several steps as one change spanning
  // them all, which is all that can be known of it.
  void Follow(int position, int removed, int added);

  // An area's line: the position of the character it follows, -1 once it has lost its line;
  // and where the line begins and ends (its line break, or the end of the text).
  struct Span {
    int anchor = -1;
    int start = -1;
    int end = -1;
  };

  QPlainTextEdit* editor_;
  std::vector<Span> lines_;
};

}  // namespace editor

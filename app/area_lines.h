#pragma once
// Which line of the code editor belongs to which area of the current picture.

#include <cstdint>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QString>

class QPlainTextEdit;
class QTextDocument;

namespace editor {

// Every character the program writes for an area carries a mark in its character format that
// names the area; everything the user brings in carries none (the code editor inserts it
// plain). Qt's document keeps the marks through every edit, undo and redo, so the text itself
// knows who wrote each character: an undo that brings back an area's line brings back its
// marks too.
//
// An area's line is the first line that holds a character marked for it, unless that line
// also holds one marked for another area; an area without such a line still moves or goes on
// the picture, but its gestures change no text. Marks of areas that are gone (deleted, or
// before the latest load) count as the user's.
class AreaLines {
 public:
  explicit AreaLines(QPlainTextEdit* editor);
  ~AreaLines();
  AreaLines(const AreaLines&) = delete;
  AreaLines& operator=(const AreaLines&) = delete;

  // Appends `line` as the line of a new last area.
  void Append(const QString& line);
  // Writes `line` in place of the area's own stretch of its line, from its first to its last
  // marked character; what the user put before and after it on the line stays. Nothing when
  // the area has no line.
  void Replace(int area, const QString& line);
  // Removes the area's line, when it has one, and the area from the pairing: the later areas
  // move one index down.
  void Remove(int area);
  // Forgets every area; their lines stay as the user's.
  void Clear();

  // The index of the area's line in the editor; -1 when it has none.
  int Line(int area);
  // The area whose line holds the editor's caret; -1 when that line is no area's.
  int AreaAtCaret();
  int AreaCount() const { return int(areas_.size()); }

 private:
  struct Area {
    std::int64_t key;  // the mark of its characters; never used twice in a run
    // Where its marked characters can be: all of them lie between `from` and `to`. Narrowed
    // when they are looked for, so that finding an area's line costs about that line.
    int from = 0, to = 0;
  };
  // A stretch of marked characters of one area.
  struct Stretch {
    int from = 0, to = 0;
    bool Empty() const { return from >= to; }
  };

  // Keeps every area's place through a change of the text, and widens it over the marked
  // characters that came with the change (an undo or redo brings them back).
  void Follow(int position, int removed, int added);
  // Looks for marks in the whole text: where a change was not reported as expected.
  void Rescan();
  // Widens each area's place over its marked characters from `from` to `to`.
  void Take(int from, int to);
  Area* Find(std::int64_t key);
  // The area's index; -1 for a key of no area.
  int IndexOf(std::int64_t key);
  // The area's first stretch of marked characters, or an empty one; narrows its place.
  Stretch First(Area& area);
  // The area's marked characters on the line of `block` from the first to the last.
  Stretch OnLine(const Area& area, int blockPosition);

  QPointer<QPlainTextEdit> editor_;
  QTextDocument* document_;
  QMetaObject::Connection following_;
  std::vector<Area> areas_;  // in the order of the area list, so also by key
  int length_ = 0;           // of the text, as the last change left it
};

}  // namespace editor

/*
 * Ties areas, known by index, to lines of a text editor by stamping each area's characters with a
 * key and reading the keys back from the document. For each area it stores a range that encloses
 * its marked characters; the document's change signal keeps the ranges current, and lookups narrow
 * them. Edits made here come back through that same signal before the editing call returns, so an
 * area has to be in the list by the time its text is written. Lookups by key rely on the list
 * staying in ascending key order.
 */
#include "app/area_lines.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include "app/code_lines.h"
#include "gui/gui.h"

namespace editor {
namespace {

// The character format property that holds the key of the area a character was written for.
constexpr int kAreaMark = QTextFormat::UserProperty + 1;

std::int64_t NewKey() {
  // Counting starts at 1, which leaves 0 free to mean unmarked, and rising keys keep `areas_`
  // sorted when new areas are pushed at the end.
  static std::int64_t last = 0;
  return ++last;
}

QTextCharFormat Marked(std::int64_t key) {
  QTextCharFormat format;
  format.setProperty(kAreaMark, qlonglong(key));
  return format;
}

// The key a fragment's characters are marked with; 0 for the user's.
std::int64_t MarkOf(const QTextFragment& fragment) {
  const QVariant mark = fragment.charFormat().property(kAreaMark);
  return mark.isValid() ? mark.toLongLong() : 0;
}

// Calls `visit(key, from, to)` for each run of marked characters between `from` and `to`, in
// their order, until it returns false. Line breaks carry no mark that counts.
template <class Visit>
void ForEachMark(QTextDocument* document, int from, int to, Visit visit) {
  for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.position() >= to) return;
      const int start = std::max(from, fragment.position());
      // Clips the run to the range asked for: a fragment covering 10 to 18, asked for 12 to 15, is
      // reported as 12 to 15.
      const int end = std::min(to, fragment.position() + fragment.length());
      if (start >= end) continue;
      if (const std::int64_t key = MarkOf(fragment); key != 0 && !visit(key, start, end)) return;
    }
  }
}

}  // namespace

AreaLines::AreaLines(QPlainTextEdit* editor)
    : editor_(editor), document_(editor->document()), length_(document_->characterCount()) {
  following_ = QObject::connect(
      document_, &QTextDocument::contentsChange,
      [this](int position, int removed, int added) { Follow(position, removed, added); });
}

AreaLines::~AreaLines() {
  // The connection has no receiver object that would end it, and its lambda holds `this`, so it
  // must be cut before the members go.
  QObject::disconnect(following_);
}

void AreaLines::Append(const QString& line) {
  if (!editor_) return;
  gui::FinishComposition(editor_);
  // In the list before the line is written, so that its marks are taken as they come.
  areas_.push_back({NewKey()});
  CodeEditor_AppendLine(editor_, line, Marked(areas_.back().key));
}

void AreaLines::Replace(int area, const QString& line) {
  if (!editor_) return;
  gui::FinishComposition(editor_);
  const int index = Line(area);
  if (index < 0) return;
  const Area& own = areas_[std::size_t(area)];
  const QTextBlock block = document_->findBlockByNumber(index);
  const Stretch stretch = OnLine(own, block.position());
  // The stretch is in document positions but the call wants columns: with the block at 40 and a
  // stretch of 44 to 60, columns 4 to 20 are replaced and the first four characters stay.
  CodeEditor_ReplaceLine(editor_, index, line, Marked(own.key), stretch.from - block.position(),
                         stretch.to - block.position());
}

void AreaLines::Remove(int area) {
  if (!editor_ || area < 0 || area >= AreaCount()) return;
  gui::FinishComposition(editor_);
  // Looked up while the area is still listed, since its key and range are needed to find the line.
  // An area without a line of its own loses only its entry, and no text is touched.
  const int index = Line(area);
  if (index >= 0) CodeEditor_RemoveLine(editor_, index);
  areas_.erase(areas_.begin() + area);
}

void AreaLines::Clear() {
  areas_.clear();
}

int AreaLines::Line(int area) {
  if (!editor_ || area < 0 || area >= AreaCount()) return -1;
  Area& own = areas_[std::size_t(area)];
  const Stretch first = First(own);
  // Narrows the stored range as a side effect, so a repeated lookup starts at the first mark.
  if (first.Empty()) return -1;
  const QTextBlock block = document_->findBlock(first.from);
  bool shared = false;
  ForEachMark(document_, block.position(), block.position() + block.length() - 1,
              [&](std::int64_t key, int, int) {
                // Keys that are no longer in the list don't make a line shared.
                shared = key != own.key && Find(key);
                return !shared;
              });
  return shared ? -1 : block.blockNumber();
}

int AreaLines::AreaAtCaret() {
  if (!editor_) return -1;
  const QTextBlock block = editor_->textCursor().block();
  // The one area with characters on the line, if that is its line.
  int area = -1;
  ForEachMark(document_, block.position(), block.position() + block.length() - 1,
              [&](std::int64_t key, int, int) {
                const int index = IndexOf(key);
                if (index < 0 || index == area) return true;
                // A second listed area on the line resets the result to -1 and ends the walk.
                area = area < 0 ? index : -1;
                return area >= 0;
              });
  return area >= 0 && Line(area) == block.blockNumber() ? area : -1;
}

void AreaLines::Follow(int position, int removed, int added) {
  const int length = document_->characterCount();
  const bool expected = length == length_ + added - removed;
  length_ = length;
  // The ranges can't be shifted by counts that don't add up to the new length, so they are rebuilt
  // from the marks.
  if (!expected) return Rescan();
  const int end = position + removed;
  for (Area& area : areas_) {
    if (area.to <= position) continue;  // wholly before the change
    if (area.from >= end) {             // wholly after it
      area.from += added - removed;
      area.to += added - removed;
      continue;
    }
    // The change took some of its characters, and what came is looked at below.
    area.from = std::min(area.from, position);
    // With a range of 10 to 30, replacing 5 characters at 15 by 2 moves the end to 27; removing 15
    // characters from 20 on cuts it to 20.
    area.to = area.to > end ? area.to + added - removed : position;
  }
  Take(position, position + added);
}

void AreaLines::Rescan() {
  // Emptied first because `Take` only widens; an area whose marks are not found stays empty.
  for (Area& area : areas_) area.from = area.to = 0;
  Take(0, length_);
}

void AreaLines::Take(int from, int to) {
  ForEachMark(document_, from, to, [this](std::int64_t key, int start, int end) {
    if (Area* area = Find(key)) {
      // An empty range has no meaningful position, so it is replaced, not joined: joining 0 to 0
      // with 50 to 60 would give 0 to 60.
      const bool none = area->from >= area->to;
      area->from = none ? start : std::min(area->from, start);
      area->to = none ? end : std::max(area->to, end);
    }
    return true;
  });
}

AreaLines::Area* AreaLines::Find(std::int64_t key) {
  const auto it = std::lower_bound(areas_.begin(), areas_.end(), key,
                                   [](const Area& area, std::int64_t k) { return area.key < k; });
  return it != areas_.end() && it->key == key ? &*it : nullptr;
}

int AreaLines::IndexOf(std::int64_t key) {
  const Area* area = Find(key);
  return area ? int(area - areas_.data()) : -1;
}

AreaLines::Stretch AreaLines::First(Area& area) {
  Stretch found;
  if (area.from < area.to) {
    ForEachMark(document_, area.from, area.to, [&](std::int64_t key, int start, int end) {
      if (key == area.key) found = {start, end};
      return found.Empty();
    });
  }
  // With no mark found the range becomes empty, and later lookups skip the walk until `Take`
  // widens it again.
  area.from = found.Empty() ? area.to : found.from;
  return found;
}

AreaLines::Stretch AreaLines::OnLine(const Area& area, int blockPosition) {
  const QTextBlock block = document_->findBlock(blockPosition);
  Stretch stretch;
  ForEachMark(document_, block.position(), block.position() + block.length() - 1,
              [&](std::int64_t key, int start, int end) {
                if (key == area.key) {
                  // Keeps the first start while the end moves on, so unmarked text in between is
                  // included: runs 5 to 9 and 12 to 20 give 5 to 20.
                  stretch.from = stretch.Empty() ? start : stretch.from;
                  stretch.to = end;
                }
                return true;
              });
  return stretch;
}

}  // namespace editor

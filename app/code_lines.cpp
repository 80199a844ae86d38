#include "app/code_lines.h"

#include <algorithm>
#include <optional>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace editor {

CodeLineNumbers CodeLine_Numbers(const ZonemapArea& area) {
  if (area.type == kZonemapBox) return {area.x, area.y, area.width, area.height};
  return {area.x, area.y, 0, 0, kZonemapCircle, area.radius};
}

QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area) {
  QString line = QStringLiteral("ZonemapGadget_AddArea(") + gadgetName + u',' + areaId;
  for (const std::int32_t number : CodeLine_Numbers(area)) line += u',' + QString::number(number);
  return line + u')';
}

namespace {

// The characters that the editor stores as a block break when they are inserted (line feed,
// carriage return, U+2029 and the two frame marks), or shows as a break inside a line and
// copies out as a line feed (U+2028).
bool BreaksLine(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\u2028':
    case u'\u2029':
    case u'\uFDD0':
    case u'\uFDD1':
      return true;
    default:
      return false;
  }
}

QString OneLine(QString line) {
  std::replace_if(line.begin(), line.end(), BreaksLine, QChar(QChar::ReplacementCharacter));
  return line;
}

// How many characters `old` and `now` share at their start, and then at their end.
std::pair<qsizetype, qsizetype> SharedEnds(const QString& old, const QString& now) {
  const qsizetype shorter = std::min(old.size(), now.size());
  qsizetype prefix = 0, suffix = 0;
  while (prefix < shorter && old[prefix] == now[prefix]) ++prefix;
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
    ++suffix;
  return {prefix, suffix};
}

// Line i of the editor, or an invalid block when the editor has no such line.
QTextBlock Line(QPlainTextEdit* editor, int index) {
  QTextDocument* document = editor->document();
  if (document->isEmpty()) return {};
  return document->findBlockByNumber(index);
}

// Replaces the characters from `from` to `to` with `text` as one undo step of its own and
// leaves the caret at `caret`. Qt joins an edit to the undo step before it only while the
// document counts as modified; clearing that flag before and after keeps the user's typing on
// either side in steps of its own. Nothing else reads the flag.
void Edit(QPlainTextEdit* editor, int from, int to, const QString& text, int caret) {
  QTextDocument* document = editor->document();
  document->setModified(false);
  QTextCursor cursor(document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  if (cursor.hasSelection() || !text.isEmpty()) cursor.insertText(text);
  cursor.setPosition(caret);
  editor->setTextCursor(cursor);
  document->setModified(false);
}

// The characters from `from` to `to`, a block break as U+2029.
QString Between(QTextDocument* document, int from, int to) {
  QTextCursor cursor(document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

}  // namespace

void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line) {
  QTextDocument* document = editor->document();
  const int end = document->characterCount() - 1;  // before the document's closing separator
  const QString text = document->isEmpty() ? OneLine(line) : u'\n' + OneLine(line);
  Edit(editor, end, end, text, end + int(text.size()));
}

void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  const QString old = block.text(), text = OneLine(line);
  const auto [prefix, suffix] = SharedEnds(old, text);
  const int at = block.position() + int(prefix);
  Edit(editor, at, block.position() + int(old.size() - suffix),
       text.mid(prefix, text.size() - prefix - suffix), block.position() + int(text.size()));
}

void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  const int end = block.position() + block.length() - 1;  // before the line's break
  int from = block.position(), to = end;
  if (block.next().isValid()) {
    to = block.next().position();
  } else if (block.previous().isValid()) {
    from = block.position() - 1;
  }
  Edit(editor, from, to, QString(), from);
}

int CodeEditor_LineCount(QPlainTextEdit* editor) {
  QTextDocument* document = editor->document();
  return document->isEmpty() ? 0 : document->blockCount();
}

AreaLines* AreaLines::Attach(QPlainTextEdit* editor) {
  if (AreaLines* lines = Of(editor)) return lines;
  return new AreaLines(editor);
}

AreaLines* AreaLines::Of(QPlainTextEdit* editor) {
  if (!editor) return nullptr;
  for (QObject* child : editor->children()) {
    if (auto* lines = dynamic_cast<AreaLines*>(child)) return lines;
  }
  return nullptr;
}

AreaLines::AreaLines(QPlainTextEdit* editor)
    : QObject(editor),
      editor_(editor),
      redoSteps_(editor->document()->availableRedoSteps()),
      length_(editor->document()->characterCount() - 1) {
  RememberSelection();
  connect(editor->document(), &QTextDocument::contentsChange, this, &AreaLines::Follow);
  // Both come after the change of an edit has been reported.
  connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &AreaLines::RememberSelection);
  connect(editor, &QPlainTextEdit::selectionChanged, this, &AreaLines::RememberSelection);
}

void AreaLines::RememberSelection() {
  const QTextCursor cursor = editor_->textCursor();
  selectionStart_ = cursor.selectionStart();
  selectionEnd_ = cursor.selectionEnd();
  caret_ = cursor.position();
}

void AreaLines::Append(const QString& line) {
  Settle();
  CodeEditor_AppendLine(editor_, line);
  areas_.emplace_back();
  Own(areas_.back(), editor_->document()->blockCount() - 1);
}

void AreaLines::Replace(int area, const QString& line) {
  const int index = Line(area);
  if (index < 0) return;
  CodeEditor_ReplaceLine(editor_, index, line);
  Own(areas_[std::size_t(area)], index);
}

void AreaLines::Remove(int area) {
  if (area < 0 || area >= AreaCount()) return;
  const int index = Line(area);
  if (index >= 0) CodeEditor_RemoveLine(editor_, index);
  areas_.erase(areas_.begin() + area);
}

void AreaLines::Clear() {
  areas_.clear();
  replayed_.reset();
}

int AreaLines::Line(int area) {
  Settle();
  if (area < 0 || area >= AreaCount()) return -1;
  const Written& written = areas_[std::size_t(area)];
  if (written.Gone()) return -1;
  const QTextBlock block = editor_->document()->findBlock(written.start.position());
  const int from = block.position(), to = from + block.length() - 1;
  for (const Written& other : areas_) {
    if (&other != &written && Holds(other, from, to)) return -1;
  }
  return block.blockNumber();
}

bool AreaLines::Holds(const Written& written, int from, int to) const {
  if (written.Gone()) return false;
  const int start = written.start.position();
  const int last = std::min(to, written.end.position());
  for (int at = std::max(from, start); at < last; ++at) {
    if (written.mine[std::size_t(at - start)]) return true;
  }
  return false;
}

void AreaLines::Own(Written& written, int index) {
  QTextDocument* document = editor_->document();
  const QTextBlock block = document->findBlockByNumber(index);
  written.start = QTextCursor(document);
  written.start.setPosition(block.position());
  written.end = QTextCursor(document);
  written.end.setPosition(block.position() + block.length() - 1);
  written.end.setKeepPositionOnInsert(true);
  written.text = block.text();
  written.mine.assign(std::size_t(written.text.size()), true);
}

void AreaLines::Follow(int position, int removed, int added) {
  Settle();
  QTextDocument* document = editor_->document();
  const int length = document->characterCount() - 1, grown = length - length_;
  length_ = length;
  // Undo and redo step along the recorded edits: undo adds a redo step, redo takes one
  // away; any new edit drops them all.
  const int redoSteps = document->availableRedoSteps();
  const bool replayed = redoSteps > redoSteps_ || (redoSteps < redoSteps_ && redoSteps > 0);
  redoSteps_ = redoSteps;
  if (replayed) {
    replayed_ = {position, position + added};
    return;
  }

  // A drop moves the selection to end at the caret, before or after where it stood. Any
  // other edit puts what now stands before the caret in place of the selection, or of what
  // went beside the caret. Qt's span holds whatever the edit touched.
  UserEdit edit;
  const int caret = editor_->textCursor().position();
  const int selected = selectionEnd_ - selectionStart_;
  if (selected > 0 && grown == 0 && caret - selected > selectionStart_) {
    edit = {caret - selected, caret, selectionStart_};
  } else if (selected > 0 && grown == 0 && caret - selected < selectionStart_ &&
             caret >= selected) {
    edit = {caret - selected, caret, selectionStart_ + selected};
  } else {
    const int from = selected > 0 ? selectionStart_ : std::min(caret_, caret);
    edit = {from, caret, from};
  }
  const int went = edit.to - edit.from - grown;
  const bool known = edit.from >= position && edit.to <= position + added && went >= 0 &&
                     went <= removed && edit.gap >= position && edit.gap <= position + added;
  Reread(position, position + added, known ? &edit : nullptr, caret);
}

void AreaLines::Settle() {
  if (!replayed_) return;
  const auto [from, to] = *replayed_;
  replayed_.reset();
  // The caret as the undo or redo left it, before any later edit moved it.
  Reread(from, to, nullptr, caret_);
}

void AreaLines::Reread(int from, int to, const UserEdit* edit, int caret) {
  for (Written& written : areas_) {
    if (!written.Gone() && written.start.position() <= to && written.end.position() >= from)
      Update(written, edit, caret);
  }
}

namespace {

// `mine` with `removed` marks from `at` on replaced by `added` ones of the user's.
std::vector<bool> Splice(const std::vector<bool>& mine, qsizetype at, qsizetype removed,
                         qsizetype added) {
  std::vector<bool> result(mine.begin(), mine.begin() + at);
  result.insert(result.end(), std::size_t(added), false);
  result.insert(result.end(), mine.begin() + at + removed, mine.end());
  return result;
}

// Where `now` differs from `old` only in the order of two pieces between `at` and `at` +
// `length` (a drag and drop inside the stretch, or its undo): `mine` with the piece that moved
// made the user's. The trimmed equal characters at either end may belong to the pieces, so a
// few are tried back. The caret after the moved piece names it, else the shorter one moved.
std::optional<std::vector<bool>> Moved(const QString& old, const std::vector<bool>& mine,
                                       const QString& now, qsizetype at, qsizetype length,
                                       qsizetype suffix, qsizetype caret) {
  constexpr qsizetype kTried = 8, kLongest = 4096;
  if (length > kLongest) return std::nullopt;
  for (qsizetype left = 0; left <= std::min(at, kTried); ++left) {
    for (qsizetype right = 0; right <= std::min(suffix, kTried); ++right) {
      const qsizetype from = at - left, span = length + left + right;
      const QString piece = old.mid(from, span);
      // `now` holds the tail of `piece` from `split` on, then its head.
      const qsizetype split = (piece + piece).indexOf(QStringView(now).mid(from, span), 1);
      if (split <= 0 || split >= span) continue;
      const qsizetype tail = span - split;
      const bool tailMoved = caret - from == tail || tail < split;
      std::vector<bool> result(mine.begin(), mine.begin() + from);
      if (tailMoved) {
        result.insert(result.end(), std::size_t(tail), false);
        result.insert(result.end(), mine.begin() + from, mine.begin() + from + split);
      } else {
        result.insert(result.end(), mine.begin() + from + split, mine.begin() + from + span);
        result.insert(result.end(), std::size_t(split), false);
      }
      result.insert(result.end(), mine.begin() + from + span, mine.end());
      return result;
    }
  }
  return std::nullopt;
}

// Which characters of `now` are the area's, where `old` (whose characters `mine` marks) is
// what stood there before an edit. What both share at the start and at the end stayed; what
// lies between went and came, or moved. Where equal characters let the edit stand at several
// places, the caret decides.
std::vector<bool> Align(const QString& old, const std::vector<bool>& mine, const QString& now,
                        qsizetype caret) {
  auto [at, suffix] = SharedEnds(old, now);
  const qsizetype removed = old.size() - at - suffix, added = now.size() - at - suffix;
  if (removed == 0 || added == 0) {
    const QString& text = added ? now : old;
    const qsizetype length = added + removed;
    qsizetype leftmost = at;
    while (leftmost > 0 && text[leftmost - 1] == text[leftmost - 1 + length]) --leftmost;
    // An edit leaves the caret after what it inserted and where it removed; undo leaves it
    // where it stood before the edit it takes back, which may be the other side.
    const qsizetype after = added > 0 ? caret - length : caret;
    const qsizetype before = added > 0 ? caret : caret - length;
    if (after >= leftmost && after <= at) {
      at = after;
    } else if (before >= leftmost && before <= at) {
      at = before;
    }
  } else if (removed == added) {
    if (auto moved = Moved(old, mine, now, at, removed, suffix, caret)) return *moved;
  }
  return Splice(mine, at, removed, added);
}

// The same for an edit whose places are known: the characters of `now` (which begins at
// `start`) outside what the edit inserted, from `from` to `to`, are those of `old` that stayed,
// in their order, and those that went stood together at `gap`. Nothing when `now` says
// otherwise.
std::optional<std::vector<bool>> Apply(const QString& old, const std::vector<bool>& mine,
                                       const QString& now, int start, int from, int to, int gap) {
  const auto inserted = [&](qsizetype i) { return start + i >= from && start + i < to; };
  qsizetype kept = 0, before = 0;
  for (qsizetype i = 0; i < now.size(); ++i) {
    if (inserted(i)) continue;
    ++kept;
    if (start + i < gap) ++before;
  }
  // Only a stretch that the gap touches can have lost characters.
  const bool touched = gap >= start && gap <= start + now.size();
  if (kept > old.size() || (kept < old.size() && !touched)) return std::nullopt;
  std::vector<bool> result;
  result.reserve(std::size_t(now.size()));
  for (qsizetype i = 0, j = 0; i < now.size(); ++i) {
    if (inserted(i)) {
      result.push_back(false);
      continue;
    }
    if (j == before) j += old.size() - kept;
    if (old[j] != now[i]) return std::nullopt;
    result.push_back(mine[std::size_t(j++)]);
  }
  return result;
}

}  // namespace

void AreaLines::Update(Written& written, const UserEdit* edit, int caret) {
  const int from = written.start.position(), to = written.end.position();
  const QString now = to > from ? Between(editor_->document(), from, to) : QString();
  std::optional<std::vector<bool>> known;
  if (edit) known = Apply(written.text, written.mine, now, from, edit->from, edit->to, edit->gap);
  if (!known && now == written.text) return;
  const std::vector<bool> mine =
      known ? *known : Align(written.text, written.mine, now, caret - from);
  const auto first = std::find(mine.begin(), mine.end(), true);
  if (first == mine.end()) {
    // Gone for good. Its cursors stay until the area goes: a cursor destroyed while Qt
    // clears the document would be put back into the document's list of cursors.
    written.text.clear();
    written.mine.clear();
    return;
  }
  // The stretch shrinks to the area's first and last remaining characters.
  const auto last = std::find(mine.rbegin(), mine.rend(), true).base();
  const int a = int(first - mine.begin()), b = int(last - mine.begin());
  written.start.setPosition(from + a);
  written.end.setPosition(from + b);
  written.text = now.mid(a, b - a);
  written.mine.assign(first, last);
}

}  // namespace editor

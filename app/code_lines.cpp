#include "app/code_lines.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace editor {

QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area) {
  QString line = QStringLiteral("ZonemapGadget_AddArea(") + gadgetName + u',' + areaId + u',' +
                 QString::number(area.x) + u',' + QString::number(area.y);
  if (area.type == kZonemapBox)
    return line + u',' + QString::number(area.width) + u',' + QString::number(area.height) + u')';
  return line + QStringLiteral(",0,0,1,") + QString::number(area.radius) + u')';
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
  const qsizetype shorter = std::min(old.size(), text.size());
  qsizetype prefix = 0, suffix = 0;
  while (prefix < shorter && old[prefix] == text[prefix]) ++prefix;
  while (suffix < shorter - prefix &&
         old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
    ++suffix;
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

AreaLines* AreaLines::Of(QPlainTextEdit* editor) {
  for (QObject* child : editor->children()) {
    if (auto* lines = dynamic_cast<AreaLines*>(child)) return lines;
  }
  return new AreaLines(editor);
}

AreaLines::AreaLines(QPlainTextEdit* editor)
    : QObject(editor), editor_(editor), redoSteps_(editor->document()->availableRedoSteps()) {
  connect(editor->document(), &QTextDocument::contentsChange, this, &AreaLines::Follow);
}

void AreaLines::Append(const QString& line) {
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

int AreaLines::Line(int area) const {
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

void AreaLines::Follow(int position, int /*removed*/, int added) {
  // Undo and redo step along the recorded edits: undo adds a redo step, redo takes one
  // away; any new edit drops them all.
  const int redoSteps = editor_->document()->availableRedoSteps();
  const bool replayed = redoSteps > redoSteps_ || (redoSteps < redoSteps_ && redoSteps > 0);
  redoSteps_ = redoSteps;
  for (Written& written : areas_) {
    if (!written.Gone() && written.start.position() <= position + added &&
        written.end.position() >= position)
      Update(written, replayed);
  }
}

namespace {

// Which characters of `now` are the area's, where `old` (whose characters `mine` marks) is
// what stood there before an edit. What both share at the start and at the end stayed; what
// lies between went and came. Where equal characters let the edit stand at several places,
// the caret decides: a new edit leaves it after what it inserted and where it removed; undo
// and redo leave it where it was, on the other side.
std::vector<bool> Align(const QString& old, const std::vector<bool>& mine, const QString& now,
                        qsizetype caret, bool replayed) {
  const qsizetype shorter = std::min(old.size(), now.size());
  qsizetype at = 0, suffix = 0;
  while (at < shorter && old[at] == now[at]) ++at;
  while (suffix < shorter - at && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
    ++suffix;
  const qsizetype removed = old.size() - at - suffix, added = now.size() - at - suffix;
  if (removed == 0 || added == 0) {
    const QString& text = added ? now : old;
    const qsizetype length = added + removed;
    const qsizetype start = (added > 0) != replayed ? caret - length : caret;
    while (at > start && at > 0 && text[at - 1] == text[at - 1 + length]) --at;
  }
  std::vector<bool> result(mine.begin(), mine.begin() + at);
  result.insert(result.end(), std::size_t(added), false);
  result.insert(result.end(), mine.begin() + at + removed, mine.end());
  return result;
}

}  // namespace

void AreaLines::Update(Written& written, bool replayed) {
  const int from = written.start.position(), to = written.end.position();
  const QString now = to > from ? Between(editor_->document(), from, to) : QString();
  if (now == written.text) return;
  const std::vector<bool> mine =
      Align(written.text, written.mine, now, editor_->textCursor().position() - from, replayed);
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

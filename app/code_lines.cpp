#include "app/code_lines.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/for_testing.h"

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

// Line i of the editor, or an invalid block when the editor has no such line.
QTextBlock Line(QPlainTextEdit* editor, int index) {
  QTextDocument* document = editor->document();
  if (document->isEmpty()) return {};
  return document->findBlockByNumber(index);
}

// Whether the characters `cursor` selects, inside one line, are `text` in `format` already.
bool Holds(const QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
  if (cursor.selectedText() != text) return false;
  const int from = cursor.selectionStart(), to = cursor.selectionEnd();
  const QTextBlock block = cursor.block();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.position() < to && fragment.position() + fragment.length() > from &&
        fragment.charFormat() != format)
      return false;
  }
  return true;
}

// Replaces the characters from `from` to `to` with `text` in `format` as one undo step of its
// own and leaves the caret after it; writes nothing where that changes nothing. Qt joins an
// edit to the undo step before it only while the document counts as modified; clearing that
// flag before and after keeps the user's typing on either side in steps of its own. Nothing
// else reads the flag.
void Edit(QPlainTextEdit* editor, int from, int to, const QString& text,
          const QTextCharFormat& format) {
  QTextDocument* document = editor->document();
  QTextCursor cursor(document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  if ((cursor.hasSelection() || !text.isEmpty()) && !Holds(cursor, text, format)) {
    document->setModified(false);
    cursor.insertText(text, format);
    document->setModified(false);
  }
  cursor.setPosition(from + int(text.size()));
  editor->setTextCursor(cursor);
}

}  // namespace

void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line,
                           const QTextCharFormat& format) {
  QTextDocument* document = editor->document();
  const int end = document->characterCount() - 1;  // before the document's closing separator
  Edit(editor, end, end, document->isEmpty() ? OneLine(line) : u'\n' + OneLine(line), format);
}

void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line,
                            const QTextCharFormat& format, int from, int to) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  const int length = block.length() - 1;  // without the line's break
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  Edit(editor, block.position() + from, block.position() + to, OneLine(line), format);
}

void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  int from = block.position(), to = block.position() + block.length() - 1;  // before its break
  if (block.next().isValid()) {
    to = block.next().position();
  } else if (block.previous().isValid()) {
    from = block.position() - 1;
  }
  Edit(editor, from, to, QString(), {});
}

int CodeEditor_LineCountForTesting(QPlainTextEdit* editor) {
  QTextDocument* document = editor->document();
  return document->isEmpty() ? 0 : document->blockCount();
}

}  // namespace editor

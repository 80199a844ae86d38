#include "app/code_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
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

// Line i of the editor, or an invalid block when the editor has no such line.
QTextBlock Line(QPlainTextEdit* editor, int index) {
  QTextDocument* document = editor->document();
  if (document->isEmpty()) return {};
  return document->findBlockByNumber(index);
}

// Replaces the characters from `from` to `to` with `text` as one undoable edit and leaves the
// caret after it.
void Edit(QPlainTextEdit* editor, int from, int to, const QString& text) {
  QTextCursor cursor(editor->document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  editor->setTextCursor(cursor);
}

}  // namespace

void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line) {
  QTextDocument* document = editor->document();
  const int end = document->characterCount() - 1;  // before the document's closing separator
  Edit(editor, end, end, document->isEmpty() ? line : u'\n' + line);
}

void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  Edit(editor, block.position(), block.position() + block.length() - 1, line);
}

void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index) {
  const QTextBlock block = Line(editor, index);
  if (!block.isValid()) return;
  const int end = block.position() + block.length() - 1;  // before the line's break
  if (block.next().isValid()) {
    Edit(editor, block.position(), block.next().position(), QString());
  } else if (block.previous().isValid()) {
    Edit(editor, block.position() - 1, end, QString());
  } else {
    Edit(editor, block.position(), end, QString());
  }
}

int CodeEditor_LineCount(QPlainTextEdit* editor) {
  QTextDocument* document = editor->document();
  return document->isEmpty() ? 0 : document->blockCount();
}

}  // namespace editor

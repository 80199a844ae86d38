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

// Replaces the characters from `from` to `to` with `text` as one undo step of its own and
// leaves the caret after it. Qt joins an edit to the undo step before it only while the
// document counts as modified; clearing that flag before and after keeps the user's typing on
// either side in steps of its own. Nothing else reads the flag.
void Edit(QPlainTextEdit* editor, int from, int to, const QString& text) {
  QTextDocument* document = editor->document();
  document->setModified(false);
  QTextCursor cursor(document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  editor->setTextCursor(cursor);
  document->setModified(false);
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

AreaLines* AreaLines::Of(QPlainTextEdit* editor) {
  for (QObject* child : editor->children()) {
    if (auto* lines = dynamic_cast<AreaLines*>(child)) return lines;
  }
  return new AreaLines(editor);
}

AreaLines::AreaLines(QPlainTextEdit* editor) : QObject(editor), editor_(editor) {
  connect(editor->document(), &QTextDocument::contentsChange, this, &AreaLines::Follow);
}

void AreaLines::Append(const QString& line) {
  CodeEditor_AppendLine(editor_, line);
  const QTextBlock last = editor_->document()->lastBlock();
  lines_.push_back({last.position(), last.position(), last.position() + last.length() - 1});
}

void AreaLines::Replace(int area, const QString& line) {
  const int index = Line(area);
  if (index >= 0) CodeEditor_ReplaceLine(editor_, index, line);
}

void AreaLines::Remove(int area) {
  if (area < 0 || area >= AreaCount()) return;
  const int index = Line(area);
  if (index >= 0) CodeEditor_RemoveLine(editor_, index);
  lines_.erase(lines_.begin() + area);
}

int AreaLines::Line(int area) const {
  if (area < 0 || area >= AreaCount() || lines_[std::size_t(area)].anchor < 0) return -1;
  return editor_->document()->findBlock(lines_[std::size_t(area)].anchor).blockNumber();
}

void AreaLines::Follow(int position, int removed, int added) {
  const int cut = position + removed;  // [position, cut) went, `added` came at position
  const QTextDocument* document = editor_->document();
  for (Span& line : lines_) {
    if (line.anchor < 0) continue;
    // Whether the line break that ends the line before this one went.
    const bool breakBefore = line.start > 0 && position < line.start && line.start <= cut;
    int anchor = line.anchor;
    bool collapsed = false;  // the anchored character went; the line's first one takes over
    bool mustBeNewLine = false;
    if (removed == 0) {
      // Text typed or pasted right before the anchored character goes before it.
      if (anchor >= position) anchor += added;
    } else if (anchor < position) {
      // The anchored character and the line break before it stay.
    } else if (anchor < cut) {
      // An edit inside the line keeps it; one that took the line's start together with the
      // break before it, or with the line's own break, took the line.
      if (breakBefore || cut > line.end) {
        anchor = -1;
      } else {
        anchor = position;
        collapsed = true;
      }
    } else {
      anchor += added - removed;
      // Joined to the line before, unless the new text brought a break of its own.
      mustBeNewLine = breakBefore;
    }
    if (anchor >= 0) {
      const QTextBlock block = document->findBlock(anchor);
      if (!block.isValid() || block.length() <= 1 ||
          (mustBeNewLine && block.position() < position)) {
        anchor = -1;  // gone, emptied, or joined to the line before
      } else {
        if (collapsed) anchor = block.position();
        line.start = block.position();
        line.end = block.position() + block.length() - 1;
      }
    }
    line.anchor = anchor;
  }
}

}  // namespace editor

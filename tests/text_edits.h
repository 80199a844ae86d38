#pragma once
// Edits of a code editor as a person makes them, through the editor's own input paths.

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace text_edits {

inline void Select(QPlainTextEdit* editor, int anchor, int position) {
  QTextCursor cursor(editor->document());
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}

// `text` pasted with Ctrl+V where the caret or selection is.
inline void Paste(QPlainTextEdit* editor, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

// `dropped` dropped with the mouse at the caret, as from another program.
inline void DropAtCaret(QPlainTextEdit* editor, QMimeData& dropped) {
  editor->ensureCursorVisible();
  const QPoint point = editor->cursorRect().center();
  QDragEnterEvent enter(point, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QDropEvent drop(point, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editor->viewport(), &enter);
  QApplication::sendEvent(editor->viewport(), &drop);
}

// The characters from `from` to `to` replaced by `text`: selected, then deleted with the
// Delete key, or `text` pasted over them.
inline void Replace(QPlainTextEdit* editor, int from, int to, const QString& text) {
  Select(editor, from, to);
  if (text.isEmpty()) {
    if (from != to) QTest::keyClick(editor, Qt::Key_Delete);
    return;
  }
  Paste(editor, text);
}

// A drag and drop with the mouse inside the editor of the characters from `from` to `to` to
// `at` (positions before it), as Qt makes it: one undo step that removes the dragged text
// (unless the drop copies) and drops it at the point under the mouse, where the editor inserts
// it as any drop from elsewhere.
inline void Drop(QPlainTextEdit* editor, int from, int to, int at, bool copy = false) {
  Select(editor, from, to);
  QMimeData dragged;
  dragged.setText(editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
  QTextCursor step(editor->document());
  step.beginEditBlock();
  if (!copy) {
    editor->textCursor().removeSelectedText();
    if (at >= to) at -= to - from;
  }
  Select(editor, at, at);
  DropAtCaret(editor, dragged);
  step.endEditBlock();
}

// An input method's event at the caret: `preedit` shown there, `commit` inserted in place of
// the `replaceLength` characters from `replaceFrom` (relative to the caret).
inline void Compose(QPlainTextEdit* editor, const QString& preedit, const QString& commit,
                    int replaceFrom = 0, int replaceLength = 0) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit, replaceFrom, replaceLength);
  QApplication::sendEvent(editor, &event);
}

}  // namespace text_edits

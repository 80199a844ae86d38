#pragma once
// Edits of a code editor that keys alone do not make, done the way Qt does them.

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace app_test {

// A drag and drop with the mouse inside the editor of the characters from `from` to `to` to
// `at` (positions before it), as Qt's drop makes it: the dragged text is the selection; one
// edit removes it (unless the drop copies) and inserts it at the drop point, and by then the
// caret stands after it, moved there without a signal.
inline void Drop(QPlainTextEdit* editor, int from, int to, int at, bool copy = false) {
  QTextCursor selection(editor->document());
  selection.setPosition(from);
  selection.setPosition(to, QTextCursor::KeepAnchor);
  editor->setTextCursor(selection);
  const QString text = selection.selectedText();
  QTextCursor insertion(editor->document());
  insertion.setPosition(at);
  insertion.beginEditBlock();
  if (!copy) selection.removeSelectedText();
  {
    const QSignalBlocker quiet(editor);
    editor->setTextCursor(insertion);
  }
  insertion.insertText(text);
  insertion.endEditBlock();
}

// An input method's event at the caret: `preedit` shown there, `commit` inserted.
inline void Compose(QPlainTextEdit* editor, const QString& preedit, const QString& commit) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QApplication::sendEvent(editor, &event);
}

}  // namespace app_test

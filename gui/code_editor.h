#pragma once
// The code editor: plain text whose lines on screen are exactly its lines of text.

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>

namespace gui::detail {

class CodeEditor : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // Shift+Return would insert U+2028, a break on screen but none in the text: make it the
  // plain line break that Return inserts.
  void keyPressEvent(QKeyEvent* event) override {
    // Ctrl+Y redoes too, as many people expect, beside the platform's Ctrl+Shift+Z.
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
      if (!isReadOnly()) redo();
      event->accept();
      return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
      QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                      event->text(), event->isAutoRepeat(), ushort(event->count()));
      QPlainTextEdit::keyPressEvent(&plain);
      event->setAccepted(plain.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  // The same for U+2028 in a pasted or dropped text.
  void insertFromMimeData(const QMimeData* source) override {
    if (!source->hasText() || !source->text().contains(QChar::LineSeparator)) {
      QPlainTextEdit::insertFromMimeData(source);
      return;
    }
    QMimeData plain;
    plain.setText(source->text().replace(QChar::LineSeparator, u'\n'));
    QPlainTextEdit::insertFromMimeData(&plain);
  }
};

}  // namespace gui::detail

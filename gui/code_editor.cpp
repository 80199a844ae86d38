#include "gui/code_editor.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include "gui/gui.h"
#include "gui/registry.h"

namespace gui {
namespace detail {
namespace {

// The background of a marked line: a light yellow that selected text still shows on.
const QColor kMarkedLine(255, 242, 168);

// Whether Qt's editor would insert the key's text: what a key of the keyboard layout types,
// Tab included, but no Ctrl shortcut (AltGr, which some systems report as Ctrl+Alt, types).
bool TypesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()) || c == u'\t';
}

// The text of an input method's composition shown at the caret; empty when there is none.
QString Composition(const QPlainTextEdit& editor) {
  const QTextLayout* layout = editor.textCursor().block().layout();
  return layout ? layout->preeditAreaText() : QString();
}

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
  const auto changed = [this] { PushChange(this, kCodeEditorChanged); };
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, changed);
  connect(this, &QPlainTextEdit::textChanged, this, changed);
}

void CodeEditor::MarkLine(int line) {
  const QTextBlock block = line >= 0 ? document()->findBlockByNumber(line) : QTextBlock();
  QList<QTextEdit::ExtraSelection> marks;
  if (block.isValid()) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(block);
    mark.format.setBackground(kMarkedLine);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    marks.append(mark);
    // Without wrapping, the vertical scroll bar counts lines: the first one shown.
    QScrollBar* bar = verticalScrollBar();
    const int shown = std::max(1, viewport()->height() / fontMetrics().lineSpacing());
    if (line < bar->value() || line >= bar->value() + shown) bar->setValue(line - shown / 2);
  }
  setExtraSelections(marks);
}

void CodeEditor::FinishComposition() {
  if (Composition(*this).isEmpty()) return;
  // A platform input method commits through an event; where it keeps its text to itself, the
  // text shown is what the user meant to type.
  QGuiApplication::inputMethod()->commit();
  if (const QString shown = Composition(*this); !shown.isEmpty()) {
    QInputMethodEvent commit;
    commit.setCommitString(shown);
    inputMethodEvent(&commit);
  }
  QGuiApplication::inputMethod()->reset();
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Y redoes too, as many people expect, beside the platform's Ctrl+Shift+Z.
  if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
    if (!isReadOnly()) redo();
    event->accept();
    return;
  }
  // Shift+Return would insert U+2028, a break on screen but none in the text: make it the
  // plain line break that Return inserts.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ShiftModifier)) {
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->text(), event->isAutoRepeat(), ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  if (!isReadOnly() && TypesText(*event)) {
    // A selection typed over goes in the same undo step as the text that replaces it, and
    // successive keys join one step as Qt joins them.
    QTextCursor cursor = textCursor();
    cursor.insertText(event->text(), QTextCharFormat());
    setTextCursor(cursor);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (isReadOnly() || (event->commitString().isEmpty() && event->replacementLength() == 0)) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // The committed text goes in plain, in place of the selection or of the characters the
  // event replaces; Qt then shows the new composition, all of it one undo step.
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  QTextCursor commit = cursor;
  commit.setPosition(cursor.position() + event->replacementStart());
  commit.setPosition(commit.position() + event->replacementLength(), QTextCursor::KeepAnchor);
  commit.insertText(event->commitString(), QTextCharFormat());
  QInputMethodEvent rest(event->preeditString(), event->attributes());
  QPlainTextEdit::inputMethodEvent(&rest);
  cursor.endEditBlock();
  event->accept();
}

// Pastes and drops. A U+2028 in the text would be a break on screen but none in the text: it
// becomes a line break.
void CodeEditor::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source->hasText()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(source->text().replace(QChar::LineSeparator, u'\n'), QTextCharFormat());
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace detail

void MarkCodeEditorLine(int number, int line) {
  if (auto* code = dynamic_cast<detail::CodeEditor*>(CodeEditorWidget(number)))
    code->MarkLine(line);
}

void FinishComposition(QPlainTextEdit* editor) {
  if (auto* code = dynamic_cast<detail::CodeEditor*>(editor)) code->FinishComposition();
}

}  // namespace gui

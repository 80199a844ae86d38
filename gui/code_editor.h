#pragma once
// The code editor: plain text whose lines on screen are exactly its lines of text, and whose
// user input never takes the character format of the text beside it.

#include <QPlainTextEdit>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace gui::detail {

// Qt gives inserted text the format of the character before it. The program marks the text it
// writes with formats of its own, so everything the user brings in (keys, an input method's
// text, pastes, drops) is inserted here with the plain format instead.
class CodeEditor : public QPlainTextEdit {
 public:
  // Reports each move of the caret and each change of the text as one waiting control event.
  explicit CodeEditor(QWidget* parent);

  // Ends an open input-method composition where it was begun, as the user's text.
  void FinishComposition();
  // A background on line `line`, scrolled into view where it lies outside; -1 for none.
  void MarkLine(int line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace gui::detail

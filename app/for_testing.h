#pragma once
// What only the tests call of the editor.

class QPlainTextEdit;

namespace editor {

// The number of lines the code editor holds; 0 when it is empty.
int CodeEditor_LineCountForTesting(QPlainTextEdit* editor);

}  // namespace editor

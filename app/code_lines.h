#pragma once
// The generated code lines and the code editor's line operations.

#include <cstdint>

#include <QString>

#include "zonemap/zonemap.h"

class QPlainTextEdit;

namespace editor {

// The code line of one area: a box line of six arguments for a box, a circle line of eight
// for any other type. The texts go in exactly as given, the numbers as plain signed decimals;
// the area's gadget and id play no part.
QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area);

// Each is one ordinary, undoable edit of the code editor; the caret ends after the inserted
// text, or where the removed text began. A line index the editor does not have changes nothing.
void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line);
void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line);
void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index);
// The number of lines the editor holds; 0 when it is empty.
int CodeEditor_LineCount(QPlainTextEdit* editor);

}  // namespace editor

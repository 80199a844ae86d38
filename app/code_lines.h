#pragma once
// The generated code lines and the code editor's line operations.

#include <climits>
#include <cstdint>
#include <vector>

#include <QString>
#include <QTextCharFormat>

#include "zonemap/zonemap.h"

class QPlainTextEdit;

namespace editor {

// The numbers a code line holds after its two texts: x, y, width and height for a box; x, y,
// 0, 0, the circle's type and the radius for any other type.
using CodeLineNumbers = std::vector<std::int32_t>;
CodeLineNumbers CodeLine_Numbers(const ZonemapArea& area);
// The code line of one area: a box line of six arguments for a box, a circle line of eight
// for any other type. The texts go in exactly as given, the numbers as plain signed decimals;
// the area's gadget and id play no part.
QString CodeLine_Build(const QString& gadgetName, const QString& areaId, const ZonemapArea& area);

// Each is one ordinary, undoable edit of the code editor, never joined to the user's typing
// before or after it; the caret ends after the text written, or where the removed text began.
// A line index the editor does not have changes nothing. The text written carries `format`.
// A line is written as one line of the editor whatever it holds: a character the editor would
// show or store as a break is written as U+FFFD. The caller finishes an input method's open
// composition first (`gui::FinishComposition`), before it works out the line and columns, so
// that none of the composition lands in the line written.
void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line,
                           const QTextCharFormat& format = {});
// Replaces the characters of line `index` from column `from` to column `to` (the whole line
// unless they are given; both are kept inside the line) with `line`.
void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line,
                            const QTextCharFormat& format = {}, int from = 0, int to = INT_MAX);
void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index);

}  // namespace editor

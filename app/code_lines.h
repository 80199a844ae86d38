#pragma once
// The generated code lines and the code editor's line operations.

#include <cstdint>

#include <QString>

class QPlainTextEdit;

// One code line: a box line of six arguments for type 0, a circle line of eight otherwise.
// The texts go in exactly as given, the numbers as plain signed decimals.
QString CodeLine_Build(const QString& gadgetName, const QString& areaId, std::int32_t type,
                       std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t radius);

// Each is one ordinary, undoable edit of the code editor; the caret ends after the inserted
// text, or where the removed text began. A line index the editor does not have changes nothing.
void CodeEditor_AppendLine(QPlainTextEdit* editor, const QString& line);
void CodeEditor_ReplaceLine(QPlainTextEdit* editor, int index, const QString& line);
void CodeEditor_RemoveLine(QPlainTextEdit* editor, int index);
// The number of lines the editor holds; 0 when it is empty.
int CodeEditor_LineCount(QPlainTextEdit* editor);

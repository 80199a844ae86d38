#pragma once
// One-line text fields keep a pasted, dropped or typed text only up to its first line break.

class QLineEdit;

namespace gui::detail {

// Whether `c` breaks a line: line feed, carriage return, vertical tab, form feed, U+0085,
// U+2028 or U+2029.
bool IsLineBreak(char16_t c);

// From now on every text that enters `field` is cut at its first line break, and nowhere
// else: the field takes a line of any length (Qt's own limit is 32,767 characters).
void KeepOneLine(QLineEdit* field);

}  // namespace gui::detail

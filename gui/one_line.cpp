#include "gui/one_line.h"

#include <limits>

#include <QLineEdit>
#include <QValidator>

namespace gui::detail {
namespace {

// The field holds no break before an edit, and an edit leaves the caret after the text it
// inserted; so the first break and everything from it to the caret is the inserted text's
// tail, which goes. The text after the caret was there before and stays.
class OneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& text, int& caret) const override {
    const auto breakFrom = [&text](qsizetype from) {
      while (from < text.size() && !IsLineBreak(text[from].unicode())) ++from;
      return from;
    };
    const qsizetype first = breakFrom(0);
    if (first == text.size()) return Acceptable;
    if (first < caret) {
      text.remove(first, caret - first);
      caret = int(first);
    }
    // A break the edit cannot have brought ends the text.
    text.truncate(breakFrom(first));
    return Acceptable;
  }
};

}  // namespace

bool IsLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
         c == u'\u2029';
}

void KeepOneLine(QLineEdit* field) {
  field->setMaxLength(std::numeric_limits<int>::max());
  field->setValidator(new OneLineValidator(field));
}

}  // namespace gui::detail

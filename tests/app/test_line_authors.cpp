// Random edits of the code editor of every kind a person makes (keys, an input method, pastes,
// drag and drop, undo and redo) mixed with gestures, checked against a model written here: a
// list of characters, each knowing who wrote it, kept in step with the edits the test makes
// itself. After every gesture the editor must hold exactly the text the model predicts: the
// line that the rule names written or removed, and no other character changed.
//
// ZM_AUTHORS_SEED and ZM_AUTHORS_STEPS choose another run.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/code_lines.h"
#include "tests/app/app_test.h"
#include "tests/app/soak/random.h"
#include "tests/app/text_edits.h"

namespace {

// The code editor's text as characters that know who wrote them: 0 the user, otherwise the
// key of the area the program wrote them for. Undo and redo go back to an earlier list; what
// they bring back is the user's.
class Authors {
 public:
  struct Char {
    QChar c;
    int id;
    int owner;
  };

  QString Text() const {
    QString text;
    for (const Char& ch : chars_) text += ch.c;
    return text;
  }

  // The user's edit: the characters from `from` to `to` replaced by `text`.
  void User(int from, int to, const QString& text) {
    Splice(from, to, text, 0);
    Record();
  }
  // A drag and drop: the characters from `from` to `to` removed, then inserted at `at` (a
  // position before the removal).
  void Drop(int from, int to, int at) {
    const QString text = Text().mid(from, to - from);
    Splice(from, to, {}, 0);
    const int target = at > from ? at - (to - from) : at;
    Splice(target, target, text, 0);
    Record();
  }
  // Undo or redo: the nearest earlier (later) list that holds `text`; false if none does.
  bool Replay(const QString& text, bool undo) {
    for (int at = undo ? at_ - 1 : at_ + 1; at >= 0 && at < int(history_.size());
         at += undo ? -1 : 1) {
      if (TextOf(history_[std::size_t(at)]) != text) continue;
      std::map<int, int> owners;
      for (const Char& ch : chars_) owners[ch.id] = ch.owner;
      chars_ = history_[std::size_t(at)];
      for (Char& ch : chars_) {
        const auto it = owners.find(ch.id);
        ch.owner = it == owners.end() ? 0 : it->second;
      }
      at_ = at;
      return true;
    }
    return false;
  }

  // The program's edits, as the rule has them.
  void Append(int key, const QString& line) {
    const int end = int(chars_.size());
    if (end > 0) Splice(end, end, "\n", 0);
    Splice(int(chars_.size()), int(chars_.size()), line, key);
    Record();
  }
  void Replace(int key, const QString& line) {
    const int index = LineOf(key);
    if (index < 0) return;
    auto [from, to] = Span(index);
    int prefix = 0, suffix = 0;
    const int shorter = std::min(to - from, int(line.size()));
    while (prefix < shorter && chars_[std::size_t(from + prefix)].c == line[prefix]) ++prefix;
    while (suffix < shorter - prefix &&
           chars_[std::size_t(to - 1 - suffix)].c == line[line.size() - 1 - suffix])
      ++suffix;
    Splice(from + prefix, to - suffix, line.mid(prefix, line.size() - prefix - suffix), key);
    Disown(key);
    for (int i = from; i < from + int(line.size()); ++i) chars_[std::size_t(i)].owner = key;
    Record();
  }
  void Remove(int key) {
    const int index = LineOf(key);
    if (index >= 0) {
      auto [from, to] = Span(index);
      if (to < int(chars_.size())) {
        ++to;
      } else if (from > 0) {
        --from;
      }
      Splice(from, to, {}, 0);
      Record();
    }
    Disown(key);
  }
  void Disown(int key) {
    for (Char& ch : chars_) {
      if (ch.owner == key) ch.owner = 0;
    }
  }

  // The rule: the first line that holds a character of the area's, unless it holds one of
  // another area's too.
  int LineOf(int key) const {
    int line = 0, found = -1;
    for (const Char& ch : chars_) {
      if (ch.owner == key) {
        found = line;
        break;
      }
      if (ch.c == u'\n') ++line;
    }
    if (found < 0) return -1;
    auto [from, to] = Span(found);
    for (int i = from; i < to; ++i) {
      const int owner = chars_[std::size_t(i)].owner;
      if (owner != 0 && owner != key) return -1;
    }
    return found;
  }

 private:
  static QString TextOf(const std::vector<Char>& chars) {
    QString text;
    for (const Char& ch : chars) text += ch.c;
    return text;
  }
  // Where line `index` begins and ends (before its break).
  std::pair<int, int> Span(int index) const {
    int from = 0, line = 0;
    for (int i = 0; i < int(chars_.size()) && line < index; ++i) {
      if (chars_[std::size_t(i)].c == u'\n') {
        ++line;
        from = i + 1;
      }
    }
    int to = from;
    while (to < int(chars_.size()) && chars_[std::size_t(to)].c != u'\n') ++to;
    return {from, to};
  }
  void Splice(int from, int to, const QString& text, int owner) {
    std::vector<Char> inserted;
    for (const QChar c : text) inserted.push_back({c, nextId_++, c == u'\n' ? 0 : owner});
    chars_.erase(chars_.begin() + from, chars_.begin() + to);
    chars_.insert(chars_.begin() + from, inserted.begin(), inserted.end());
  }
  // A new state after an edit; one that changed no character is no step of the editor's undo
  // either, and replaces the current state.
  void Record() {
    if (TextOf(chars_) == TextOf(history_[std::size_t(at_)])) {
      history_[std::size_t(at_)] = chars_;
      return;
    }
    history_.resize(std::size_t(at_ + 1));
    history_.push_back(chars_);
    at_ = int(history_.size()) - 1;
  }

  std::vector<Char> chars_;
  std::vector<std::vector<Char>> history_{{}};
  int at_ = 0;
  int nextId_ = 1;
};

struct Box {
  int key, x, y, width, height;
};

class LineAuthors : public app_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ShowPicture("g");
    code_ = gui::CodeEditorWidget(editor::kCodeEditor);
    random_.Seed(soak::EnvNumber("ZM_AUTHORS_SEED", 20261216));
  }

  QString Line(const Box& b) const {
    return QStringLiteral("ZonemapGadget_AddArea(g,%1,%2,%3,%4,%5)")
        .arg(areaId_)
        .arg(b.x)
        .arg(b.y)
        .arg(b.width)
        .arg(b.height);
  }

  // Text for the user to type: letters, digits and signs that generated lines hold too, so
  // that typed characters often equal their neighbours.
  QString RandomText(int length) {
    static const QString alphabet = QStringLiteral("aeZ01,()q \u00e4\u00ea");
    QString text;
    for (int i = 0; i < length; ++i) text += alphabet[random_.Uniform(0, int(alphabet.size()) - 1)];
    return text;
  }
  // A key that carries its character, as a keyboard layout with that key gives it.
  void Key(QChar c) {
    QTest::sendKeyEvent(QTest::Click, code_, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  int RandomPosition() { return random_.Uniform(0, int(Text().size())); }
  // A place chosen as a person would: the start, the end or somewhere inside a random line.
  int RandomPlace() {
    const QTextBlock block = code_->document()->findBlockByNumber(
        random_.Uniform(0, code_->document()->blockCount() - 1));
    switch (random_.Uniform(0, 2)) {
      case 0:
        return block.position();
      case 1:
        return block.position() + block.length() - 1;
      default:
        return block.position() + random_.Uniform(0, block.length() - 1);
    }
  }
  void Select(int anchor, int position) {
    QTextCursor cursor(code_->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    code_->setTextCursor(cursor);
  }

  // Runs `edit`, a change the user makes at the editor's selection, and tells the model what
  // it did: the selection, or where there is none the characters that went before the caret
  // (`backward`) or after it, replaced by what now stands there.
  template <class Edit>
  void AtSelection(Edit edit, bool backward = true) {
    const QTextCursor cursor = code_->textCursor();
    const QString old = Text();
    int from = cursor.selectionStart(), to = cursor.selectionEnd();
    edit();
    const QString now = Text();
    if (from == to) {
      const int removed = int(old.size() - now.size());
      if (removed > 0) (backward ? from : to) += backward ? -removed : removed;
    }
    const int added = int(now.size() - old.size()) + (to - from);
    if (added < 0 || now != old.left(from) + now.mid(from, added) + old.mid(to)) {
      return Fail("the model cannot follow the edit");
    }
    model_.User(from, to, now.mid(from, added));
  }

  void EditStep() {
    const int kind = random_.Weighted({8, 4, 3, 3, 1, 2, 3, 1, 2, 1});
    switch (kind) {
      case 0: {  // keys typed at a place
        const int place = RandomPlace();
        Select(place, place);
        for (const QChar c : RandomText(random_.Uniform(1, 4))) AtSelection([&] { Key(c); });
        Count("typed");
        break;
      }
      case 1: {  // a dead key and a letter through an input method
        const int place = RandomPlace();
        Select(place, place);
        AtSelection([&] {
          app_test::Compose(code_, "^", "");
          app_test::Compose(code_, "", random_.Chance(0.5) ? "\u00ea" : "e");
        });
        Count("composed");
        break;
      }
      case 2: {  // Return
        const int place = RandomPlace();
        Select(place, place);
        AtSelection([&] { QTest::keyClick(code_, Qt::Key_Return); });
        Count("line breaks");
        break;
      }
      case 3: {  // Backspace or Delete, alone or over a selection
        const bool back = random_.Chance(0.5);
        const int place = RandomPlace();
        Select(random_.Chance(0.3) ? RandomPosition() : place, place);
        for (int n = random_.Uniform(1, 3); n > 0; --n)
          AtSelection([&] { QTest::keyClick(code_, back ? Qt::Key_Backspace : Qt::Key_Delete); },
                      back);
        Count("deletions");
        break;
      }
      case 4: {  // a selection typed over: a whole line's text, or any stretch
        if (random_.Chance(0.5)) {
          const QTextBlock block = code_->document()->findBlockByNumber(
              random_.Uniform(0, code_->document()->blockCount() - 1));
          Select(block.position(), block.position() + block.length() - 1);
        } else {
          Select(RandomPosition(), RandomPosition());
        }
        AtSelection([&] { Key(RandomText(1)[0]); });
        Count("typed over");
        break;
      }
      case 5: {  // several lines pasted, over a selection or at a place
        const int place = RandomPlace();
        Select(random_.Chance(0.3) ? RandomPosition() : place, place);
        QApplication::clipboard()->setText(RandomText(2) + "\n" + RandomText(3) +
                                           (random_.Chance(0.5) ? "\n" : ""));
        AtSelection([&] { QTest::keyClick(code_, Qt::Key_V, Qt::ControlModifier); });
        Count("pastes");
        break;
      }
      case 6:
        DropStep();
        break;
      case 7: {  // everything selected and deleted, now and then
        if (random_.Chance(0.05)) {
          Select(0, int(Text().size()));
          AtSelection([&] { QTest::keyClick(code_, Qt::Key_Delete); });
          Count("cleared");
        }
        break;
      }
      case 8:
      case 9: {
        const bool undo = kind == 8;
        const QString before = Text();
        QTest::keyClick(code_, Qt::Key_Z,
                        undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        if (Text() != before && !model_.Replay(Text(), undo))
          return Fail(std::string("the model has no state that the ") + (undo ? "undo" : "redo") +
                      " went back to");
        Count(undo ? "undos" : "redos");
        break;
      }
    }
  }

  // A word dragged from one line to a place in another, as Qt's drop does it: one edit that
  // removes it and inserts it there, the caret after it.
  void DropStep() {
    const int lines = code_->document()->blockCount();
    if (lines < 2) return;
    const int fromLine = random_.Uniform(0, lines - 1);
    int toLine = random_.Uniform(0, lines - 2);
    if (toLine >= fromLine) ++toLine;
    const QTextBlock source = code_->document()->findBlockByNumber(fromLine);
    const QTextBlock target = code_->document()->findBlockByNumber(toLine);
    if (source.length() < 2) return;
    const int from = source.position() + random_.Uniform(0, source.length() - 2);
    const int to = std::min(from + random_.Uniform(1, 12), source.position() + source.length() - 1);
    const int at = target.position() + random_.Uniform(0, target.length() - 1);
    app_test::Drop(code_, from, to, at);
    model_.Drop(from, to, at);
    Count("drops");
  }

  // A gesture, and the text the model predicts for it.
  void GestureStep() {
    const int what = boxes_.empty() ? 0 : random_.Weighted({3, 4, boxes_.size() > 12 ? 4 : 2});
    if (what == 0) {
      Box b{nextKey_++, random_.Uniform(0, 180), random_.Uniform(0, 130), random_.Uniform(4, 20),
            random_.Uniform(4, 20)};
      if (random_.Chance(0.2)) {
        areaId_ = RandomText(random_.Uniform(0, 3));
        gui::SetControlText(editor::kAreaIdField, areaId_);
      }
      Mode(editor::kCreateOption);
      Drag(b.x, b.y, b.x + b.width, b.y + b.height);
      boxes_.push_back(b);
      model_.Append(b.key, Line(b));
      Count("creates");
    } else {
      // Mostly an area that still has a line, as a person would move what they see written.
      std::vector<std::size_t> paired;
      for (std::size_t k = 0; k < boxes_.size(); ++k) {
        if (model_.LineOf(boxes_[k].key) >= 0) paired.push_back(k);
      }
      const std::size_t k = !paired.empty() && random_.Chance(0.8)
                                ? paired[std::size_t(random_.Uniform(0, int(paired.size()) - 1))]
                                : std::size_t(random_.Uniform(0, int(boxes_.size()) - 1));
      const Box& pick = boxes_[k];
      const QPoint press(pick.x + random_.Uniform(1, pick.width - 1),
                         pick.y + random_.Uniform(1, pick.height - 1));
      const int index =
          ZonemapGadget_AreaAt(editor::kPictureControl, editor::kAreaId, press.x(), press.y())
              .index;
      if (index < 0) return;
      Box& b = boxes_[std::size_t(index)];
      Count(model_.LineOf(b.key) >= 0 ? "gestures on a line" : "gestures without a line");
      if (what == 1) {
        const QPoint by(random_.Uniform(-3, 3), random_.Uniform(-3, 3));
        Mode(editor::kMoveOption);
        Drag(press.x(), press.y(), press.x() + by.x(), press.y() + by.y());
        b.x += by.x();
        b.y += by.y();
        model_.Replace(b.key, Line(b));
        Count("moves");
      } else {
        DeleteAt(press.x(), press.y());
        model_.Remove(b.key);
        boxes_.erase(boxes_.begin() + index);
        Count("deletes");
      }
    }
    if (Text() != model_.Text()) return Fail("the gesture left a text other than the rule's");
  }

  // The editor's pairing is the rule's, after every step.
  void CheckPairing() {
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
      const int line = editor::AreaLines::Of(code_)->Line(int(k));
      if (line != model_.LineOf(boxes_[k].key))
        return Fail("area " + std::to_string(k) + " is paired with line " + std::to_string(line) +
                    ", the rule names " + std::to_string(model_.LineOf(boxes_[k].key)));
    }
  }

  void Count(const std::string& what) {
    ++stats_[what];
    what_ = what;
  }

  void Fail(const std::string& what) {
    if (failure_.empty())
      failure_ = what + " at step " + std::to_string(step_) + " (" + what_ + ")\n  editor: \"" +
                 Text().toStdString() + "\"\n  model:  \"" + model_.Text().toStdString() + "\"";
  }

  soak::Random random_;
  QPlainTextEdit* code_ = nullptr;
  Authors model_;
  std::vector<Box> boxes_;
  int nextKey_ = 1;
  QString areaId_ = "#AreaID";
  std::map<std::string, int> stats_;
  std::string failure_;
  std::string what_;  // the latest step's kind
  std::uint64_t step_ = 0;
};

TEST_F(LineAuthors, EveryGestureChangesOnlyTheLineTheRuleNames) {
  const std::uint64_t steps = soak::EnvNumber("ZM_AUTHORS_STEPS", 4000);
  const bool trace = soak::EnvNumber("ZM_AUTHORS_TRACE", 0) != 0;
  for (step_ = 1; step_ <= steps && failure_.empty(); ++step_) {
    if (trace) {
      std::printf("#%llu \"%s\" caret %d anchor %d\n", (unsigned long long)step_,
                  qPrintable(Text().replace(u'\n', u'|')), code_->textCursor().position(),
                  code_->textCursor().anchor());
      for (const auto& [name, count] : stats_) std::printf(" %s=%d", name.c_str(), count);
      std::printf("\n");
    }
    if (random_.Chance(0.4)) {
      GestureStep();
    } else {
      EditStep();
      if (failure_.empty() && Text() != model_.Text()) Fail("the model lost track of an edit");
    }
    if (failure_.empty()) CheckPairing();
  }
  ASSERT_EQ(failure_, "");
  std::string figures;
  for (const auto& [name, count] : stats_) figures += ", " + std::to_string(count) + " " + name;
  std::printf("Line authors: %llu steps, seed %llu%s\n", (unsigned long long)steps,
              (unsigned long long)soak::EnvNumber("ZM_AUTHORS_SEED", 20261216), figures.c_str());
}

}  // namespace

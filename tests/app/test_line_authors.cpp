// Random edits of the code editor of every kind a person makes (keys, an input method, pastes,
// drag and drop, undo and redo) mixed with gestures, checked against a model written here: a
// list of characters, each knowing who wrote it, kept in step with the edits the test makes
// itself, which keeps the state reached at each undo position for undo and redo to go back
// to. After every gesture the editor must hold exactly the text the model predicts (the stretch
// of the line that the rule names written, or the line removed, and no other character
// changed), and after every step the editor's pairing must be the rule's.
#include <QApplication>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/area_lines.h"
#include "tests/app/app_test.h"
#include "tests/app/soak/random.h"
#include "tests/text_edits.h"

namespace {

// The code editor's text as characters that know who wrote them: 0 the user, otherwise the
// key of the area the program wrote them for. Every state is kept under the editor's undo
// position it was reached at, so that an undo or a redo goes back to the state of that
// position, with who wrote each character then. Keys of areas that are gone count as the
// user's.
class Authors {
 public:
  struct Char {
    QChar c;
    int owner;
    friend bool operator==(const Char&, const Char&) = default;
  };

  QString Text() const { return TextOf(chars_); }

  // The user's edit: the characters from `from` to `to` replaced by `text`.
  void User(int from, int to, const QString& text) { Splice(from, to, text, 0); }
  // A drag and drop: the characters from `from` to `to` removed, then inserted at `at` (a
  // position before the removal).
  void Drop(int from, int to, int at) {
    const QString text = Text().mid(from, to - from);
    Splice(from, to, {}, 0);
    const int target = at >= to ? at - (to - from) : at;
    Splice(target, target, text, 0);
  }

  // The state reached at undo position `position` (the editor's count of undo steps). An edit
  // that changed something drops the states an undo had left to redo, as the editor does.
  void Reached(int position) {
    if (position != position_ || chars_ != settled_)
      history_.erase(history_.upper_bound(position_), history_.end());
    history_[position] = settled_ = chars_;
    position_ = position;
  }
  // Undo or redo to `position`: the state reached there, or where the editor's undo stops
  // inside the steps of one edit (some edits leave a step that changes nothing), the state
  // before them. False when there is none.
  bool Replay(int position) {
    auto it = history_.upper_bound(position);
    if (it == history_.begin()) return false;
    settled_ = chars_ = (--it)->second;
    position_ = position;
    return true;
  }

  // The program's edits, as the rule has them.
  void Append(int key, const QString& line) {
    live_.insert(key);
    const int end = int(chars_.size());
    if (end > 0) Splice(end, end, "\n", 0);
    Splice(int(chars_.size()), int(chars_.size()), line, key);
  }
  // The area's own stretch of its line, from its first to its last character, rewritten.
  void Replace(int key, const QString& line) {
    const int index = LineOf(key);
    if (index < 0) return;
    auto [from, to] = Span(index);
    while (chars_[std::size_t(from)].owner != key) ++from;
    while (chars_[std::size_t(to - 1)].owner != key) --to;
    bool same = to - from == int(line.size());
    for (int i = from; same && i < to; ++i) {
      const Char& ch = chars_[std::size_t(i)];
      same = ch.c == line[i - from] && ch.owner == key;
    }
    if (!same) Splice(from, to, line, key);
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
    }
    live_.erase(key);
  }
  // A picture loaded: every area gone.
  void Forget() { live_.clear(); }

  // The rule: the first line that holds a character of the area's, unless it holds one of
  // another area's too.
  int LineOf(int key) const {
    if (!live_.count(key)) return -1;
    int line = 0, found = -1;
    for (const Char& ch : chars_) {
      if (ch.c == u'\n') {
        ++line;
      } else if (ch.owner == key) {
        found = line;
        break;
      }
    }
    if (found < 0) return -1;
    auto [from, to] = Span(found);
    for (int i = from; i < to; ++i) {
      const int owner = chars_[std::size_t(i)].owner;
      if (owner != key && live_.count(owner)) return -1;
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
    for (const QChar c : text) inserted.push_back({c, c == u'\n' ? 0 : owner});
    chars_.erase(chars_.begin() + from, chars_.begin() + to);
    chars_.insert(chars_.begin() + from, inserted.begin(), inserted.end());
  }

  std::vector<Char> chars_;
  std::map<int, std::vector<Char>> history_{{0, {}}};
  int position_ = 0;
  std::vector<Char> settled_;  // the state at `position_`
  std::set<int> live_;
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
  }
  void Run(std::uint64_t seed, std::uint64_t steps);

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
    static const QString alphabet = QStringLiteral("aeZ01,()q; \u00e4\u00ea");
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
  void Select(int anchor, int position) { text_edits::Select(code_, anchor, position); }

  // The model's state is the one the editor's undo position now stands at.
  void Reached() { model_.Reached(code_->document()->availableUndoSteps()); }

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
    Reached();
  }

  void EditStep() {
    const int kind = random_.Weighted({8, 4, 3, 3, 1, 2, 3, 1, 3, 2, 2, 1});
    switch (kind) {
      case 0: {  // keys typed at a place
        const int place = RandomPlace();
        Select(place, place);
        for (const QChar c : RandomText(random_.Uniform(1, 4))) AtSelection([&] { Key(c); });
        Count("typed");
        break;
      }
      case 1: {  // a dead key and a letter through an input method, or only the dead key
        const int place = RandomPlace();
        Select(place, place);
        if (random_.Chance(0.3)) {
          // Still composing when the next gesture comes.
          text_edits::Compose(code_, "^", "");
          composing_ = place;
          Count("left composing");
          break;
        }
        AtSelection([&] {
          text_edits::Compose(code_, "^", "");
          text_edits::Compose(code_, "", random_.Chance(0.5) ? "\u00ea" : "e");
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
        const QString pasted =
            RandomText(2) + "\n" + RandomText(3) + (random_.Chance(0.5) ? "\n" : "");
        AtSelection([&] { text_edits::Paste(code_, pasted); });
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
        // The caret or the selection moved first, now and then, as a click elsewhere does.
        if (random_.Chance(0.5)) Select(RandomPosition(), RandomPosition());
        const bool undo = kind == 8;
        const int before = code_->document()->availableUndoSteps();
        if (undo) {
          QTest::keyClick(code_, Qt::Key_Z, Qt::ControlModifier);
        } else if (random_.Chance(0.5)) {
          QTest::keyClick(code_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
          QTest::keyClick(code_, Qt::Key_Y, Qt::ControlModifier);
        }
        const int after = code_->document()->availableUndoSteps();
        if (after != before && !model_.Replay(after))
          return Fail(std::string("the model has no state that the ") + (undo ? "undo" : "redo") +
                      " went to, from undo position " + std::to_string(before) + " to " +
                      std::to_string(after));
        Count(undo ? "undos" : "redos");
        break;
      }
      case 10: {  // the caret or a selection put somewhere, nothing else
        const int anchor = RandomPosition();
        Select(anchor, random_.Chance(0.5) ? RandomPosition() : anchor);
        Count("clicks");
        break;
      }
      case 11: {  // another picture loaded, now and then: every area's line becomes the user's
        if (random_.Chance(0.1)) {
          ShowPicture("g");
          boxes_.clear();
          model_.Forget();
          Count("loads");
        }
        break;
      }
    }
  }

  // A word dragged from one line to a place in another with the mouse.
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
    text_edits::Drop(code_, from, to, at);
    model_.Drop(from, to, at);
    Reached();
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
      Program([&] { Drag(b.x, b.y, b.x + b.width, b.y + b.height); });
      boxes_.push_back(b);
      model_.Append(b.key, Line(b));
      Reached();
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
        Program([&] { Drag(press.x(), press.y(), press.x() + by.x(), press.y() + by.y()); });
        b.x += by.x();
        b.y += by.y();
        model_.Replace(b.key, Line(b));
        Count("moves");
      } else {
        Program([&] { DeleteAt(press.x(), press.y()); });
        model_.Remove(b.key);
        boxes_.erase(boxes_.begin() + index);
        Count("deletes");
      }
      Reached();
    }
    if (Text() != model_.Text()) return Fail("the gesture left a text other than the rule's");
  }

  // Runs a gesture. A composition still open is finished by it first, where it was begun, as
  // an edit of the user's of its own.
  template <class Gesture>
  void Program(Gesture gesture) {
    if (composing_ < 0) return gesture();
    QTextDocument* document = code_->document();
    std::vector<int> added;
    const QMetaObject::Connection noting =
        QObject::connect(document, &QTextDocument::undoCommandAdded,
                         [&] { added.push_back(document->availableUndoSteps()); });
    gesture();
    QObject::disconnect(noting);
    model_.User(composing_, composing_, "^");
    if (!added.empty()) model_.Reached(added.front());
    composing_ = -1;
    Count("finished compositions");
  }

  // The editor's pairing is the rule's, after every step.
  void CheckPairing() {
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
      const int line = state_.lines->Line(int(k));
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
  int composing_ = -1;  // where a composition waits, if one does
  std::map<std::string, int> stats_;
  std::string failure_;
  std::string what_;  // the latest step's kind
  std::uint64_t step_ = 0;
};

// A run of `steps` random steps from `seed`; fails at the first step the rule does not hold.
void LineAuthors::Run(std::uint64_t seed, std::uint64_t steps) {
  random_.Seed(seed);
  const bool trace = soak::EnvNumber("ZM_AUTHORS_TRACE", 0) != 0;
  for (step_ = 1; step_ <= steps && failure_.empty(); ++step_) {
    if (trace) {
      std::printf("#%llu \"%s\" caret %d anchor %d undo %d\n", (unsigned long long)step_,
                  qPrintable(Text().replace(u'\n', u'|')), code_->textCursor().position(),
                  code_->textCursor().anchor(), code_->document()->availableUndoSteps());
      for (const auto& [name, count] : stats_) std::printf(" %s=%d", name.c_str(), count);
      std::printf("\n");
    }
    // A composition left open is followed by a gesture, as a click on the picture would be.
    if (composing_ >= 0 || random_.Chance(0.4)) {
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
              (unsigned long long)seed, figures.c_str());
}

// ZM_AUTHORS_SEED and ZM_AUTHORS_STEPS choose another run.
TEST_F(LineAuthors, EveryGestureChangesOnlyTheLineTheRuleNames) {
  Run(soak::EnvNumber("ZM_AUTHORS_SEED", 20261216), soak::EnvNumber("ZM_AUTHORS_STEPS", 4000));
}

// A long run that once found a redo taken for typing. Too slow for the sanitizer build.
TEST_F(LineAuthors, Seed121) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a long run, left to the normal build";
#endif
  Run(121, 41484);
}

}  // namespace

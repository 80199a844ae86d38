#include "gui/for_testing.h"
#include "tests/app/soak/soak.h"

#include <QClipboard>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <atomic>
#include <cstdio>
#include <thread>

#include "app/code_lines.h"
#include "app/gestures.h"
#include "tests/app/soak/file_race.h"
#include "tests/app/soak/picture_files.h"

namespace soak {

using namespace editor;

namespace {

const QRect kClient(0, 0, 800, 600);
const QPoint kPicturePlace(kPictureX, kPictureY);

}  // namespace

void Soak::Count(Outcome outcome) {
  switch (outcome) {
    case Outcome::kCreated:
      ++stats_.creates;
      break;
    case Outcome::kMoved:
      ++stats_.moves;
      break;
    case Outcome::kDeleted:
      ++stats_.deletes;
      break;
    case Outcome::kMissed:
      ++stats_.misses;
      break;
  }
}

void Soak::RunLoad(const gui::Event& event) {
  const LoadPlan plan = generator_.MakeLoadPlan(model_.currentPath);
  Note("load: " + plan.what +
       (plan.accepted
            ? ", prompt " + (plan.prompt ? plan.prompt->toStdString() : std::string("<Esc>"))
            : ""));
  const auto dialog = gui_test::AnswerFileDialog(plan.path);
  std::shared_ptr<gui_test::PromptSeen> prompt;
  if (plan.accepted && plan.pasted) {
    prompt = gui_test::AnswerPromptByPasting(*plan.prompt);
  } else if (plan.accepted) {
    prompt = gui_test::AnswerPrompt(plan.prompt, {}, plan.clickOk);
  }
  Editor_HandleEvent(state_, event);
  if (!dialog->shown) return Violation("the load button opened no file dialog");
  if (!plan.path.isEmpty() && dialog->refused == plan.accepted)
    return Violation(plan.accepted ? "the file dialog refused a path in an existing folder"
                                   : "the file dialog accepted a path in a missing folder");
  if (!plan.accepted) {
    ++stats_.loadsCancelled;
    return;
  }
  if (!prompt->shown) return Violation("the accepted dialog was followed by no prompt");
  ++stats_.loads;
  // The model of the load: the earlier lines stay, the areas and the gesture go.
  model_.Load(code_->toPlainText(), Generator::FirstLine(plan.prompt.value_or(QString())),
              plan.path, references_);
  const ZonemapControl* record = zonemap::Record(kPictureControl);
  if (record && record->file != QFile::encodeName(plan.path).toStdString())
    Violation("the control reads another file than the one chosen: " + record->file);
}

// Takes the queued events as the event loop does, keeping the model in step.
void Soak::Pump() {
  for (gui::Event event = gui::PollEventForTesting(); event.kind != gui::kNoEvent;
       event = gui::PollEventForTesting()) {
    if (printTrace_)
      std::fprintf(stderr, "  event %d, control %d, type %d, (%d, %d)\n", event.kind, event.control,
                   event.type, event.cursor.x(), event.cursor.y());
    if (event.kind == gui::kControlEvent && event.control == kLoadButton) {
      RunLoad(event);
    } else {
      if (event.kind == gui::kControlEvent && event.control == kPictureControl) {
        if (event.type == gui::kLeftPress) {
          ++seen_.presses;
          seen_.pressCursor = event.cursor;
          model_.Press(event.cursor);
        }
      } else if (event.kind == gui::kLeftRelease) {
        ++seen_.releases;
        seen_.releaseCursor = event.cursor;
      } else if (event.kind == gui::kCloseRequest) {
        Violation("a close request arose");
      }
      const bool completes = event.kind == gui::kLeftRelease && model_.dragging;
      const QString before = completes ? code_->toPlainText() : QString();
      const int selected = model_.selected;
      const int line = completes && selected >= 0 ? state_.lines->Line(selected) : -1;
      const Outcome outcome =
          completes ? model_.Release(event.cursor, references_) : Outcome::kMissed;
      if (completes) Count(outcome);
      if (!Editor_HandleEvent(state_, event)) Violation("the event handling asked to end the loop");
      if (completes) {
        if (outcome == Outcome::kMoved || outcome == Outcome::kDeleted)
          ++(line >= 0 ? stats_.withLine : stats_.withoutLine);
        CheckGestureText(outcome, before, line);
      }
    }
    if (violation_.empty()) CheckState();
    if (!violation_.empty()) return;
  }
}

// ---- the user's steps ----
QRect Soak::PictureOnScreen() const {
  QWidget* control = gui::ControlWidget(kPictureControl);
  return control && control->isVisible() ? control->geometry() & kClient : QRect();
}

QPoint Soak::RandomIn(const QRect& rect) {
  return {random_.Uniform(rect.left(), rect.right()), random_.Uniform(rect.top(), rect.bottom())};
}

// A point of the window for a press, but not on the two text controls: pressed on selected
// text and moved, they start a drag, which the offscreen platform ends at once; the
// controls then never see the release and keep scrolling and dragging from timers, and
// the drags take later presses' mouse grab away. The user's typing is driven by keys.
QPoint Soak::PressAnywhere() {
  for (;;) {
    const QPoint p = RandomIn(kClient);
    const bool onText =
        gui::ControlWidget(kCodeEditor)->geometry().adjusted(-2, -2, 2, 2).contains(p) ||
        gui::ControlWidget(kAreaIdField)->geometry().adjusted(-2, -2, 2, 2).contains(p);
    if (!onText) return p;
  }
}

QPoint Soak::PressPoint() {
  const QRect picture = PictureOnScreen();
  if (picture.isEmpty() || random_.Chance(0.15)) return PressAnywhere();
  if ((gui::ControlState(kMoveOption) || gui::ControlState(kDeleteOption)) && random_.Chance(0.7)) {
    // Aim at an area that shows on screen.
    std::vector<QRect> targets;
    for (const ShadowArea& a : model_.areas) {
      const QRect c = Candidates(a.area, QSize(4000, 4000)).translated(kPicturePlace) & picture;
      if (!c.isEmpty()) targets.push_back(c);
    }
    if (!targets.empty())
      return RandomIn(targets[std::size_t(random_.Uniform(0, int(targets.size()) - 1))]);
  }
  return RandomIn(picture);
}

QPoint Soak::ReleasePoint(QPoint press) {
  switch (random_.Weighted({55, 5, 15, 10, 15})) {
    case 0:
      return press + QPoint(random_.Uniform(-60, 60), random_.Uniform(-60, 60));
    case 1:
      return press;
    case 2:
      return PictureOnScreen().isEmpty() ? press : RandomIn(PictureOnScreen());
    case 3:
      return RandomIn(kClient);
    default:  // outside the window
      return {random_.Chance(0.5) ? random_.Uniform(-300, -1) : random_.Uniform(800, 1200),
              random_.Chance(0.5) ? random_.Uniform(-200, 700) : random_.Uniform(600, 900)};
  }
}

bool Soak::OnPicture(QPoint p) const {
  return kClient.contains(p) && PictureOnScreen().contains(p);
}

void Soak::StepPress() {
  const QPoint p = PressPoint();
  const bool onPicture = OnPicture(p);
  Note("press " + Describe(p));
  seen_ = {};
  gui_test::MousePress(p);
  held_ = true;
  heldOnPicture_ = onPicture;
  heldAt_ = p;
  loadWhileHeld_ = false;
  Pump();
  ExpectPresses(onPicture ? 1 : 0, p);
}

void Soak::StepRelease() {
  const QPoint p = ReleasePoint(heldAt_);
  Note("release " + Describe(p));
  seen_ = {};
  gui_test::MouseRelease(p);
  held_ = false;
  Pump();
  if (heldOnPicture_ && !loadWhileHeld_ && violation_.empty()) {
    const QPoint expected = kClient.contains(p) ? p : QPoint(-1, -1);
    if (seen_.releases != 1 || seen_.releaseCursor != expected)
      Violation("a release at " + Describe(p) + " after a press on the picture gave " +
                std::to_string(seen_.releases) + " release events");
  }
}

void Soak::StepMove() {
  const QPoint p = ReleasePoint(heldAt_);
  Note("move " + Describe(p));
  gui_test::MouseMove(p);
  Pump();
}

void Soak::StepClick(QPoint p, const std::string& what) {
  const bool onPicture = OnPicture(p);
  Note("click " + what + " " + Describe(p));
  seen_ = {};
  gui_test::MouseClick(p);
  Pump();
  ExpectPresses(onPicture ? 1 : 0, p);
}

void Soak::StepOption() {
  int option;
  if (model_.areas.size() > 24 && random_.Chance(0.5)) {
    option = kDeleteOption;
  } else {
    static const int options[] = {kBoxOption, kCircleOption, kCreateOption, kMoveOption,
                                  kDeleteOption};
    option = options[random_.Weighted({2, 2, 3, 2, 2})];
  }
  StepClick(gui_test::ControlCentre(option), "option " + std::to_string(option));
  if (violation_.empty() && !gui::ControlState(option))
    Violation("a click on option " + std::to_string(option) + " left it unchecked");
}

void Soak::StepDoubleClick() {
  const QRect picture = PictureOnScreen();
  const QPoint p = !picture.isEmpty() && random_.Chance(0.7) ? RandomIn(picture) : PressAnywhere();
  const bool onPicture = OnPicture(p);
  Note("double click " + Describe(p));
  seen_ = {};
  gui_test::MouseDoubleClick(p);
  Pump();
  // Its second press is a press like the first.
  ExpectPresses(onPicture ? 2 : 0, p);
}

void Soak::StepRightClick() {
  const QRect picture = PictureOnScreen();
  if (picture.isEmpty()) return StepText();
  const QPoint p = RandomIn(picture);
  Note("right click " + Describe(p));
  gui_test::MouseClick(p, Qt::RightButton);
  Pump();
}

void Soak::StepText() {
  if (random_.Chance(0.3)) {
    // Pasted over the whole field: only its first line stays.
    const QString pasted = generator_.TextWithBreaks();
    Note("area ID text pasted \"" + pasted.toStdString() + "\"");
    auto* field = gui::ControlWidget(kAreaIdField);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    model_.fieldText = Generator::FirstLine(pasted);
  } else {
    model_.fieldText = generator_.RandomText();
    Note("area ID text \"" + model_.fieldText.toStdString() + "\"");
    gui::SetControlText(kAreaIdField, model_.fieldText);
  }
  Pump();
}

// The current picture file deleted, put back as it was loaded, or replaced.
void Soak::StepFile() {
  if (model_.currentPath.isEmpty()) return StepText();
  if (random_.Chance(0.4) && QFile::exists(model_.currentPath)) return StepFileRace();
  std::string what;
  switch (random_.Weighted({3, 3, 5, 2})) {
    case 0:
      QFile::remove(model_.currentPath);
      what = "deleted";
      break;
    case 1:
      if (model_.loadedBytes) {
        WriteFile(model_.currentPath, *model_.loadedBytes, random_.Chance(0.5));
      } else {
        QFile::remove(model_.currentPath);
      }
      what = "restored";
      break;
    case 2: {
      // Often of the same size, so that only the content tells the versions apart.
      const bool sameSize = !model_.shown->none() && random_.Chance(0.5);
      const QByteArray bytes = generator_.GoodPicture(
          what, sameSize ? std::optional(QSize(model_.shown->width, model_.shown->height))
                         : std::nullopt);
      const bool atomic = random_.Chance(0.5);
      WriteFile(model_.currentPath, bytes, atomic);
      what = std::string("replaced ") + (atomic ? "by rename" : "in place") + what;
      break;
    }
    default: {
      const QByteArray bytes = generator_.DamagedPicture(what);
      WriteFile(model_.currentPath, bytes, random_.Chance(0.5));
      what = "damaged" + what;
      break;
    }
  }
  ++stats_.fileChanges;
  Note("file " + what);
  Pump();
}

// The file rewritten or truncated in place at random moments while a gesture reads it
// again. The gesture must keep every line with its area and show one state the file went
// through (or none where that state holds none); the next gesture, the file as it ends.
// The writer's moments depend on the machine, so a replay may meet other states.
void Soak::StepFileRace() {
  QFile file(model_.currentPath);
  if (!file.open(QIODevice::ReadOnly)) return StepText();
  FileRace race = generator_.PlanFileRace(file.readAll(), *model_.shown);
  file.close();
  Note("file " + race.what + " in " + std::to_string(race.writes.size()) +
       " write(s) during a gesture");
  const std::uint64_t gestures = stats_.creates + stats_.moves + stats_.deletes + stats_.misses;
  // The first step before the release, so that its redraw must read the file again; the
  // others while it does.
  if (!held_) StepPress();
  std::atomic<int> done{0};
  std::thread writer(RunFileRace, QFile::encodeName(model_.currentPath).toStdString(), race.writes,
                     &done);
  while (done == 0) std::this_thread::yield();
  if (held_) StepRelease();
  writer.join();
  ++stats_.fileChanges;
  ++stats_.fileRaces;
  if (!violation_.empty() ||
      stats_.creates + stats_.moves + stats_.deletes + stats_.misses == gestures)
    return;  // no redraw read the file
  const RefPtr modelled = model_.shown;
  for (const QByteArray& state : race.states) {
    model_.shown = references_.OfBytes(state);
    if (ShowsModel()) return;
  }
  // A read may also meet a write half done: the kernel copies a write into the file a page
  // at a time, and each page written so far makes a state of its own.
  for (std::size_t i = 0; i < race.writes.size(); ++i) {
    const FileRace::Write& write = race.writes[i];
    for (qsizetype end = (write.offset / 4096 + 1) * 4096;
         write.truncate < 0 && end < write.offset + write.bytes.size(); end += 4096) {
      model_.shown = references_.OfBytes(
          Applied(race.states[i], {0, -1, write.offset, write.bytes.left(end - write.offset)}));
      if (ShowsModel()) return;
    }
  }
  model_.shown = modelled;
  Violation("the picture shown is none of the states its file went through");
}

// The user types into the code editor, deletes, undoes or clears it.
void Soak::StepCodeEdit() {
  const QString before = code_->toPlainText();
  std::string what;
  // The caret put into a random line, at a random column, as a click there would.
  const auto caretInLine = [this](bool atStart) {
    const QTextBlock block = code_->document()->findBlockByNumber(
        random_.Uniform(0, code_->document()->blockCount() - 1));
    QTextCursor cursor(block);
    if (!atStart) cursor.setPosition(block.position() + random_.Uniform(0, block.length() - 1));
    code_->setTextCursor(cursor);
  };
  switch (random_.Weighted({4, 2, 2, 1, 2, 2, 2, 1, 3, 2, 2, 1, 2})) {
    case 0: {
      // Key events that carry their text, as a keyboard layout with these keys gives them.
      for (int n = random_.Uniform(1, 8); n > 0; --n) {
        const QChar c = generator_.RandomChar();
        QTest::sendKeyEvent(QTest::Click, code_, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      what = "typed";
      break;
    }
    case 1:
      QTest::keyClick(code_, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClick(code_, Qt::Key_Return);
      what = "line break at the end";
      break;
    case 2:
      for (int i = random_.Uniform(1, 20); i > 0; --i) QTest::keyClick(code_, Qt::Key_Backspace);
      what = "backspace";
      break;
    case 3:
      QTest::keyClick(code_, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(code_, Qt::Key_Delete);
      what = "cleared";
      break;
    case 4:
      QTest::keyClick(code_, Qt::Key_Z, Qt::ControlModifier);
      what = "undo";
      break;
    case 5:
      QTest::keyClick(code_, Qt::Key_Home, Qt::ControlModifier);
      QTest::keyClick(code_, Qt::Key_Down);
      QTest::keyClick(code_, Qt::Key_Return);
      what = "line break after the first line";
      break;
    case 6:
      QTest::keyClick(code_, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClick(code_, random_.Chance(0.5) ? Qt::Key_Return : Qt::Key_Enter,
                      Qt::ShiftModifier);
      what = "Shift+Return at the end";
      break;
    case 7:
      QApplication::clipboard()->setText(generator_.TextWithBreaks());
      QTest::keyClick(code_, Qt::Key_V, Qt::ControlModifier);
      what = "pasted lines";
      break;
    case 8: {
      // Typing, a line break or a paste somewhere inside a line, its start included.
      caretInLine(random_.Chance(0.3));
      const int kind = random_.Weighted({3, 2, 1});
      if (kind == 0) {
        for (int n = random_.Uniform(1, 6); n > 0; --n)
          QTest::sendKeyEvent(QTest::Click, code_, Qt::Key_unknown,
                              QString(generator_.RandomChar()), Qt::NoModifier);
      } else if (kind == 1) {
        QTest::keyClick(code_, Qt::Key_Return);
      } else {
        QApplication::clipboard()->setText(generator_.TextWithBreaks());
        QTest::keyClick(code_, Qt::Key_V, Qt::ControlModifier);
      }
      what = "edit inside a line";
      break;
    }
    case 9:
      // A whole line with its line break, or one or two lines' text.
      caretInLine(true);
      for (int n = random_.Uniform(1, 2); n > 0; --n)
        QTest::keyClick(code_, random_.Chance(0.7) ? Qt::Key_Down : Qt::Key_End, Qt::ShiftModifier);
      QTest::keyClick(code_, random_.Chance(0.5) ? Qt::Key_Delete : Qt::Key_Backspace);
      what = "lines deleted";
      break;
    case 10:
      caretInLine(true);
      QTest::keyClick(code_, random_.Chance(0.5) ? Qt::Key_Backspace : Qt::Key_Delete);
      what = "backspace or delete at a line's start";
      break;
    case 11:
      // A selection across lines replaced by typing.
      caretInLine(false);
      QTest::keyClick(code_, Qt::Key_Down, Qt::ShiftModifier);
      QTest::sendKeyEvent(QTest::Click, code_, Qt::Key_unknown, QString(generator_.RandomChar()),
                          Qt::NoModifier);
      what = "selection typed over";
      break;
    default:
      for (int n = random_.Uniform(1, 3); n > 0; --n)
        QTest::keyClick(code_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      what = "redo";
      break;
  }
  if (code_->toPlainText() != before) {
    model_.edited = true;
    ++stats_.codeEdits;
  }
  Note("code editor " + what);
  Pump();
}

// The load button clicked from the keyboard while the mouse button is held on the picture.
void Soak::StepKeyboardLoad() {
  Note("load button by keyboard");
  QTest::keyClick(gui::ControlWidget(kLoadButton), Qt::Key_Space);
  loadWhileHeld_ = true;
  Pump();
}

void Soak::Step() {
  if (held_) {
    switch (random_.Weighted({80, 8, 4, 4, 1, 2})) {
      case 0:
        return StepRelease();
      case 1:
        return StepMove();
      case 2:
        return StepText();
      case 3:
        return StepFile();
      case 4:
        return StepCodeEdit();
      default:
        return heldOnPicture_ ? StepKeyboardLoad() : StepRelease();
    }
  }
  switch (random_.Weighted({46, 16, 2, 4, 1, 3, 6, 3, 1, 6})) {
    case 0:
      return StepPress();
    case 1:
      return StepOption();
    case 2:
      return StepClick(gui_test::ControlCentre(kLoadButton), "load button");
    case 3:
      return StepDoubleClick();
    case 4:
      return StepRightClick();
    case 5:
      return StepClick(PressAnywhere(), "anywhere");
    case 6:
      return StepText();
    case 7:
      return StepFile();
    case 8:
      return random_.Chance(0.3) ? StepCodeEdit() : StepText();
    default:
      return StepCodeEdit();
  }
}

// A short trace of the latest steps, for the failure message.
void Soak::Note(const std::string& step) {
  if (printTrace_) std::fprintf(stderr, "#%llu %s\n", (unsigned long long)event_ + 1, step.c_str());
  trace_.push_back("#" + std::to_string(event_ + 1) + " " + step);
  if (trace_.size() > 12) trace_.pop_front();
}

std::string Soak::Describe(QPoint p) {
  return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

}  // namespace soak

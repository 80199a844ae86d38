#pragma once
// The soak's steps: random user input driven through Qt, the GUI layer's event queue and the
// editor's event handling, with the editor checked against the model after every event.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QTextCursor>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/control_numbers.h"
#include "gui/for_testing.h"
#include "gui/gui.h"
#include "tests/app/app_test.h"
#include "tests/app/soak/generator.h"
#include "tests/app/soak/model.h"
#include "tests/app/soak/random.h"
#include "tests/gui/dialog_driver.h"

namespace soak {

inline constexpr std::uint64_t kDefaultSeed = 20261215;
inline constexpr std::uint64_t kDefaultEvents = 5000;

class Soak : public app_test::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    code_ = gui::CodeEditorWidget(editor::kCodeEditor);
    QApplication::setActiveWindow(gui::WindowWidget(editor::kMainWindow));
  }
  void TearDown() override {
    if (held_) gui_test::MouseRelease(QPoint(-100, -100));
    while (gui::PollEventForTesting().kind != gui::kNoEvent) {
    }
    FolderTest::TearDown();
  }

  // One random step of the user's (steps.cpp).
  void Step();
  void StepPress();
  void StepRelease();
  void StepMove();
  void StepClick(QPoint p, const std::string& what);
  void StepOption();
  void StepDoubleClick();
  void StepRightClick();
  void StepText();
  void StepFile();
  void StepFileRace();
  void StepCodeEdit();
  void StepKeyboardLoad();

  // Where the steps press and release.
  QRect PictureOnScreen() const;
  QPoint RandomIn(const QRect& rect);
  QPoint PressAnywhere();
  QPoint PressPoint();
  QPoint ReleasePoint(QPoint press);
  bool OnPicture(QPoint p) const;

  // The queued events, taken as the event loop does while the model keeps in step.
  void Pump();
  void RunLoad(const gui::Event& event);
  void Count(Outcome outcome);

  // The checks against the model (checks.cpp).
  void CheckState();
  // What a gesture's release did to the code editor's text, which held `before`: the area's
  // own line written, its line rewritten where the program wrote it (what the user put before
  // and after stays) or removed, or no change where it has none, and every other line as it
  // was. `line` is the line the editor paired the selected area with at the release.
  void CheckGestureText(Outcome outcome, const QString& before, int line);
  void CheckPicture();
  void CheckPainted(const std::vector<std::uint32_t>& expected);
  bool ShowsModel() const;
  void ExpectPresses(int presses, QPoint at);
  static std::string PixelMessage(int x, int y, std::uint32_t actual, std::uint32_t expected);

  void Progress(std::uint64_t done, std::chrono::steady_clock::time_point start);
  void Violation(const std::string& what);
  void Note(const std::string& step);
  static std::string Describe(QPoint p);

  // ZM_SOAK_TRACE=1 prints every step and event, to follow a replayed run.
  const bool printTrace_ = EnvNumber("ZM_SOAK_TRACE", 0) != 0;
  Random random_;
  References references_;
  Generator generator_{random_, references_, dir_.path(),
                       [this](const std::string& what) { Violation(what); }};
  Model model_;
  std::uint64_t event_ = 0;
  std::string violation_;
  std::deque<std::string> trace_;
  QPlainTextEdit* code_ = nullptr;
  std::uint64_t pictureChecks_ = 0;

  // The mouse.
  bool held_ = false, heldOnPicture_ = false, loadWhileHeld_ = false;
  QPoint heldAt_;
  struct Seen {
    int presses = 0, releases = 0;
    QPoint pressCursor, releaseCursor;
  } seen_;

  struct Stats {
    std::uint64_t creates = 0, moves = 0, deletes = 0, misses = 0, loads = 0, loadsCancelled = 0,
                  fileChanges = 0, codeEdits = 0, fullPictureChecks = 0, paintChecks = 0,
                  fileRaces = 0, withLine = 0, withoutLine = 0;
  } stats_;
};

}  // namespace soak

#include "bench/offscreen_editor.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include "app/control_numbers.h"
#include "gui/gui.h"
#include "tests/drivers/editor_driver.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"

namespace bench {

bool PaintProbe::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    ++paints;
    for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
      pixels += std::int64_t(r.width()) * r.height();
  }
  return false;
}

OffscreenEditor::OffscreenEditor() : probe_(new PaintProbe(QCoreApplication::instance())) {
  drivers::OpenEditor(state_);
  Flush();
}

OffscreenEditor::~OffscreenEditor() {
  drivers::CloseEditor();
  delete probe_;
}

bool OffscreenEditor::Load(const std::string& path, bool reuse) {
  zonemap::SetPictureReuseForTesting(reuse);
  // Unlike the editor, every load starts from an empty code editor, so that each figure
  // edits the same lines however many loads came before it.
  gui::CodeEditorWidget(editor::kCodeEditor)->clear();
  drivers::ShowPicture(state_, path);
  if (!PictureShown()) return false;
  gui::ControlWidget(editor::kPictureControl)->installEventFilter(probe_);
  Flush();

  Mode(editor::kCreateOption);
  for (int i = 0; i < kStandingAreas; ++i) {
    const QPoint corner(160 + (i % 5) * 200, 20 + (i / 5) * 210);
    if (i % 4 == 3) {
      Mode(editor::kCircleOption);
      Drag(corner + QPoint(75, 75), corner + QPoint(145, 75));  // radius 70
    } else {
      Mode(editor::kBoxOption);
      Drag(corner, corner + QPoint(150, 150));
    }
  }
  Mode(editor::kBoxOption);
  Flush();
  return true;
}

void OffscreenEditor::Press(QPoint point) {
  drivers::PressPicture(state_, point);
  Flush();  // a drag lasts long enough for the event loop to catch up before the release
}

void OffscreenEditor::Drag(QPoint from, QPoint to) {
  Press(from);
  TimedRelease(to);
}

Elapsed OffscreenEditor::TimedRelease(QPoint point) {
  probe_->Reset();
  const Stopwatch stopwatch;
  drivers::ReleaseOverPicture(state_, point);
  Flush();
  return stopwatch.Read();
}

Elapsed OffscreenEditor::TimedMove(QPoint point) {
  probe_->Reset();
  const Stopwatch stopwatch;
  drivers::MoveOverPicture(state_, point);
  Flush();
  return stopwatch.Read();
}

Elapsed OffscreenEditor::Gesture(int option, QPoint from, QPoint to) {
  Mode(option);
  Press(from);
  return TimedRelease(to);
}

void OffscreenEditor::Mode(int option) {
  gui::SetControlState(option, 1);
  Flush();  // the buttons' own repaint, done before the gesture starts
}

void OffscreenEditor::Flush() {
  // The window system's events (the window's exposure) and the posted ones (the update
  // requests that paint), as the event loop takes them after each event.
  QCoreApplication::processEvents();
}

CycleTimes OffscreenEditor::CreateDelete(const BoxGesture& box, int warmUps, int reps) {
  CycleTimes times;
  const std::size_t before = AreaCount();
  for (int i = -warmUps; i < reps; ++i) {
    Mode(editor::kCreateOption);
    Press(box.from);
    const Elapsed create = TimedRelease(box.to);
    times.paints = probe_->paints;
    times.paintedPixels = probe_->pixels;
    times.kept = times.kept && AreaCount() == before + 1 && PictureShown();
    Mode(editor::kDeleteOption);
    Press(box.inside);
    const Elapsed remove = TimedRelease(box.inside);
    times.kept = times.kept && AreaCount() == before && PictureShown();
    if (i >= 0) times.create.Add(create), times.remove.Add(remove);
  }
  Mode(editor::kCreateOption);
  return times;
}

void CycleTimes::Append(const CycleTimes& more) {
  create.Append(more.create);
  remove.Append(more.remove);
  paints = more.paints;
  paintedPixels = more.paintedPixels;
  kept = kept && more.kept;
}

std::size_t OffscreenEditor::AreaCount() {
  return zonemap::Areas().size();
}

bool OffscreenEditor::PictureShown() {
  const ZonemapControl* record = zonemap::Record(editor::kPictureControl);
  return record && imaging::IsPicture(record->image);
}

}  // namespace bench

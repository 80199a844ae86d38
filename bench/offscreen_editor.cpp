#include "bench/offscreen_editor.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include "app/control_numbers.h"
#include "app/gestures.h"
#include "app/load_picture.h"
#include "app/main_window.h"
#include "gui/gui.h"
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
  ZonemapGadget_ClearAreas();
  editor::MainWindow_Create();
  Flush();
}

OffscreenEditor::~OffscreenEditor() {
  ZonemapGadget_Free(editor::kPictureControl);
  ZonemapGadget_ClearAreas();
  gui::Shutdown();
  delete probe_;
}

bool OffscreenEditor::Load(const std::string& path, bool reuse) {
  zonemap::SetPictureReuse(reuse);
  editor::Editor_ClosePicture(state_);
  // Unlike the editor, every load starts from an empty code editor, so that each figure
  // edits the same lines however many loads came before it.
  gui::CodeEditorWidget(editor::kCodeEditor)->clear();
  editor::Editor_ShowPicture(state_, path, QStringLiteral("#AreaGadget"));
  if (!zonemap::Record(editor::kPictureControl) ||
      !imaging::IsPicture(zonemap::Record(editor::kPictureControl)->image)) {
    return false;
  }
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

void OffscreenEditor::Send(int kind, int control, int type, QPoint point) {
  gui::Event event;
  event.kind = kind;
  event.control = control;
  event.type = type;
  event.cursor = point + QPoint(editor::kPictureX, editor::kPictureY);
  editor::Editor_HandleEvent(state_, event);
}

void OffscreenEditor::Press(QPoint point) {
  Send(gui::kControlEvent, editor::kPictureControl, gui::kLeftPress, point);
  Flush();  // a drag lasts long enough for the event loop to catch up before the release
}

void OffscreenEditor::Release(QPoint point) {
  Send(gui::kLeftRelease, -1, 0, point);
  Flush();
}

void OffscreenEditor::Drag(QPoint from, QPoint to) {
  Press(from);
  Release(to);
}

Elapsed OffscreenEditor::TimedRelease(QPoint point) {
  probe_->Reset();
  const Stopwatch stopwatch;
  Send(gui::kLeftRelease, -1, 0, point);
  lastHandlingMs_ = stopwatch.Read().wallMs;
  Flush();
  return stopwatch.Read();
}

Elapsed OffscreenEditor::TimedMove(QPoint point) {
  probe_->Reset();
  const Stopwatch stopwatch;
  Send(gui::kMouseMove, -1, 0, point);
  Flush();
  return stopwatch.Read();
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

std::size_t OffscreenEditor::AreaCount() const {
  return zonemap::Areas().size();
}

}  // namespace bench

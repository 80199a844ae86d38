#pragma once
// The editor driver of the tests, with what the figures need around it: a picture loaded with
// standing areas, repaints let through after every step, and timed gestures.

#include <cstdint>
#include <string>

#include <QObject>
#include <QPoint>

#include "app/editor_state.h"
#include "bench/report.h"

namespace bench {

// Counts the paint events of the picture control and the pixels they cover.
class PaintProbe : public QObject {
 public:
  using QObject::QObject;
  void Reset() { paints = 0, pixels = 0; }

  int paints = 0;
  std::int64_t pixels = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class OffscreenEditor {
 public:
  OffscreenEditor();
  ~OffscreenEditor();
  OffscreenEditor(const OffscreenEditor&) = delete;
  OffscreenEditor& operator=(const OffscreenEditor&) = delete;

  // Shows the file as picture control 18 in place of the previous one, with the reuse of
  // decoded pictures on or off, and draws the standing areas; false when it shows no picture.
  bool Load(const std::string& path, bool reuse);
  // How many areas Load draws: 20, in a grid right of x = 150 and within 1150 x 860 pixels,
  // every fourth a circle.
  static constexpr int kStandingAreas = 20;

  // Picture coordinates.
  void Press(QPoint point);
  void Release(QPoint point);
  void Drag(QPoint from, QPoint to);
  // The time from handing the release to the event handling until the picture control
  // has repainted what the gesture changed.
  Elapsed TimedRelease(QPoint point);
  // The time from handing a mouse move during a drag to the event handling until the
  // picture control has repainted the outline.
  Elapsed TimedMove(QPoint point);
  // Of the last timed release: the wall time of the event handling alone, before the repaint.
  double lastHandlingMs() const { return lastHandlingMs_; }
  // Checks an option button: editor::kBoxOption, kCreateOption, kDeleteOption...
  void Mode(int option);
  // Lets Qt deliver what is pending, the repaints among them.
  static void Flush();

  std::size_t AreaCount() const;
  const PaintProbe& probe() const { return *probe_; }

 private:
  editor::EditorState state_;
  PaintProbe* probe_;
  double lastHandlingMs_ = 0;
};

}  // namespace bench

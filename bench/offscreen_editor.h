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

// A box drawn from `from` to `to`, and the click at `inside` that deletes it again.
struct BoxGesture {
  QPoint from, to, inside;
};

// The gesture of the latency figures: a 100 x 100 box inside the part of the picture that
// the 800 x 600 window shows, clear of the standing areas.
constexpr BoxGesture kSmallBox{{20, 20}, {120, 120}, {70, 70}};

// A box is strict on its sides: from (-1, -1) to (width, height) it covers every pixel.
constexpr BoxGesture WholePictureBox(int width, int height) {
  return {{-1, -1}, {width, height}, {width - 10, height - 10}};
}

// The times of create and delete gestures, release to repaint.
struct CycleTimes {
  Samples create, remove;
  int paints = 0;  // of the last create gesture
  std::int64_t paintedPixels = 0;
  // Every create added one area and every delete removed it, and the picture stayed shown: a
  // gesture that did less would be fast for nothing.
  bool kept = true;

  void Append(const CycleTimes& more);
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
  // The time from handing a mouse move during a drag to the event handling until the
  // picture control has repainted the outline.
  Elapsed TimedMove(QPoint point);
  // A whole gesture in mode `option` (editor::kCreateOption, kMoveOption...) from `from` to
  // `to`; times the release.
  Elapsed Gesture(int option, QPoint from, QPoint to);
  // Creates the box and deletes it again, so that the area count stays the same, `reps` times
  // after `warmUps` untimed rounds; times both releases.
  CycleTimes CreateDelete(const BoxGesture& box, int warmUps, int reps);
  // Checks an option button: editor::kBoxOption, kCreateOption, kDeleteOption...
  void Mode(int option);
  // Lets Qt deliver what is pending, the repaints among them.
  static void Flush();

  const PaintProbe& probe() const { return *probe_; }

 private:
  // The time from handing the release to the event handling until the picture control
  // has repainted what the gesture changed.
  Elapsed TimedRelease(QPoint point);
  void Drag(QPoint from, QPoint to);
  static std::size_t AreaCount();
  static bool PictureShown();

  editor::EditorState state_;
  PaintProbe* probe_;
};

}  // namespace bench

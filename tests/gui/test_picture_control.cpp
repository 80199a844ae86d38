// The picture control: sizing to its picture, painting from the caller's pixels, repainting
// only a changed part.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include "gui/for_testing.h"
#include "gui/gui.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

// A drag view of an outline alone (designated initialisers would leave the rest to warnings).
gui::DragView OutlineOnly(const gui::Outline& outline) {
  gui::DragView view;
  view.outline = outline;
  return view;
}

using PictureControlTest = GuiTest;

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST_F(PictureControlTest, TakesThePictureSizeAndKeepsItsSizeWithoutOne) {
  struct Case {
    std::string name;
    QSize created;
    std::vector<QImage> shown;
    QSize expected;
  };
  const QImage picture = Filled(40, 30, qRgb(255, 0, 0));
  const std::vector<Case> cases = {
      {"created empty, given a picture", {0, 0}, {picture}, {40, 30}},
      {"created larger, given a picture", {100, 80}, {picture}, {40, 30}},
      {"picture taken away", {0, 0}, {picture, QImage()}, {40, 30}},
      {"never given a picture", {100, 80}, {QImage()}, {100, 80}},
      {"a second, larger picture", {0, 0}, {picture, Filled(64, 48, 0)}, {64, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        gui::CreatePictureControl(kPictureControl, 300, 10, c.created.width(), c.created.height()),
        kPictureControl);
    for (const QImage& image : c.shown) gui::SetPicture(kPictureControl, image);
    EXPECT_EQ(gui::ControlWidget(kPictureControl)->geometry(), QRect(QPoint(300, 10), c.expected));
    gui::FreeControl(kPictureControl);
  }
}

TEST_F(PictureControlTest, PaintsThePictureAtItsTopLeftAndNothingWithoutOne) {
  QImage picture = Filled(40, 30, qRgb(255, 0, 0));
  picture.setPixel(0, 0, qRgb(0, 0, 255));
  picture.setPixel(39, 29, qRgb(0, 255, 0));
  gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
  gui::SetPicture(kPictureControl, picture);
  QWidget* control = gui::ControlWidget(kPictureControl);

  const QImage painted = control->grab().toImage();
  ASSERT_EQ(painted.size(), QSize(40, 30));
  EXPECT_EQ(painted.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(painted.pixel(20, 15), qRgb(255, 0, 0));
  EXPECT_EQ(painted.pixel(39, 29), qRgb(0, 255, 0));

  // Without a picture the window's background shows through.
  gui::SetPicture(kPictureControl, QImage());
  const QImage blank = control->grab().toImage();
  const QRgb background = window_->palette().color(QPalette::Button).rgb();
  for (const QPoint& p : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)})
    EXPECT_EQ(blank.pixel(p), background);
}

// Gathers the region of every paint event of the widget it filters.
struct PaintSpy : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A grey picture over a buffer of the caller's, shown in a new picture control.
struct SharedPicture {
  SharedPicture(int width, int height)
      : pixels(std::size_t(width) * height, 0xFF808080u),
        image(reinterpret_cast<uchar*>(pixels.data()), width, height, qsizetype(width) * 4,
              QImage::Format_RGB32) {
    gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
    gui::SetPicture(kPictureControl, image);
    control = gui::ControlWidget(kPictureControl);
    QCoreApplication::processEvents();
  }
  std::vector<quint32> pixels;
  QImage image;
  QWidget* control = nullptr;
};

TEST_F(PictureControlTest, ShowsTheCallersPixelsAndRepaintsOnlyTheGivenPart) {
  // The caller's own buffer, changed in place as a highlight pass does.
  SharedPicture shown(60, 40);
  std::vector<quint32>& pixels = shown.pixels;
  QImage& picture = shown.image;
  QWidget* control = shown.control;

  PaintSpy spy;
  control->installEventFilter(&spy);

  pixels[12 * 60 + 10] = 0xFF00FF00u;
  gui::RepaintPicture(kPictureControl, QRect(8, 9, 5, 6));
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.painted, QRegion(8, 9, 5, 6));
  EXPECT_EQ(control->grab().toImage().pixel(10, 12), qRgb(0, 255, 0));
  control->removeEventFilter(&spy);

  // Freeing the control lets go of the picture without touching the pixels.
  EXPECT_FALSE(picture.isDetached());
  gui::FreeControl(kPictureControl);
  EXPECT_TRUE(picture.isDetached());
  EXPECT_EQ(pixels[12 * 60 + 10], 0xFF00FF00u);
  EXPECT_EQ(picture.constBits(), reinterpret_cast<const uchar*>(pixels.data()));
}

// The outline is drawn over the picture on screen only, and each change repaints what the old
// and the new outline cover, every side of them, and nothing else.
TEST_F(PictureControlTest, OutlinesShowOverThePictureAndRepaintOnlyWhereTheyWere) {
  SharedPicture shown(200, 150);
  QWidget* control = shown.control;
  PaintSpy spy;
  control->installEventFilter(&spy);

  gui::Outline box;
  box.shape = gui::Outline::kBox;
  box.corner = {60, 40};  // dragged up and left: the corners come in any order
  box.farCorner = {20, 10};
  gui::Outline circle;
  circle.shape = gui::Outline::kCircle;
  circle.centre = {100, 80};
  circle.radius = 10;
  const QRect boxReach(19, 9, 43, 33);      // the box's pixels and the light line outside
  const QRect circleReach(87, 67, 27, 27);  // centre +- (radius + 3)
  // The box's four sides, two pixels wide: the dark line and the light one outside it.
  const QRegion boxSides = QRegion(19, 9, 43, 2) + QRegion(19, 40, 43, 2) + QRegion(19, 9, 2, 33) +
                           QRegion(60, 9, 2, 33);

  struct Step {
    const char* what;
    gui::Outline outline;
    QRegion reach;             // where it may paint: the old and the new outline
    QRegion sides;             // where it must paint
    std::vector<QPoint> dark;  // pixels on the outline
    std::vector<QPoint> untouched;
  };
  const std::vector<Step> steps = {
      {"box",
       box,
       QRegion(boxReach),
       boxSides,
       {{20, 10}, {60, 40}, {20, 40}, {40, 10}, {40, 40}, {20, 25}, {60, 25}},
       {{40, 25}, {21, 11}}},
      {"circle",
       circle,
       QRegion(circleReach) + boxReach,
       boxSides,
       {{111, 80}, {100, 69}, {89, 80}, {100, 91}},
       {{100, 80}, {110, 80}, {40, 10}}},
      {"none", {}, QRegion(circleReach), QRegion(circleReach), {}, {{111, 80}, {100, 69}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    spy.painted = QRegion();
    gui::SetPictureDragView(kPictureControl, OutlineOnly(step.outline));
    EXPECT_EQ(gui::PictureDragViewForTesting(kPictureControl).outline, step.outline);
    QCoreApplication::processEvents();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_EQ(spy.painted - step.reach, QRegion());
    EXPECT_EQ(step.sides - spy.painted, QRegion());
    const QImage shown = control->grab().toImage();
    for (const QPoint& p : step.dark)
      EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint& p : step.untouched)
      EXPECT_EQ(shown.pixel(p), qRgb(128, 128, 128)) << p.x() << "," << p.y();
  }
  // The picture's own pixels never change.
  for (quint32 pixel : shown.pixels) ASSERT_EQ(pixel, 0xFF808080u);
  // A box the size of the picture repaints thin strips, not its whole inside.
  spy.painted = QRegion();
  box.corner = {0, 0};
  box.farCorner = {199, 149};
  gui::SetPictureDragView(kPictureControl, OutlineOnly(box));
  QCoreApplication::processEvents();
  EXPECT_FALSE(spy.painted.intersects(QRect(2, 2, 196, 146)));
  control->removeEventFilter(&spy);
}

namespace drag_view {

// Pixels one by one in colour, alternate ones bright and dark, so that every pixel differs
// from each of its neighbours.
QImage Detailed(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, (x + y) % 2 ? 230 : 20));
  }
  return image;
}

constexpr int kSide = gui::kLoupePixels * gui::kLoupeZoom + 2;  // with its frame
const QRgb kOutside = qRgb(128, 128, 128);

// The loupe's frame in a control whose whole rectangle is visible, at the corner given.
QRect LoupeAt(const QSize& control, bool right, bool bottom) {
  const int x = right ? control.width() - gui::kLoupeMargin - kSide : gui::kLoupeMargin;
  const int y = bottom ? control.height() - gui::kLoupeMargin - kSide : gui::kLoupeMargin;
  return QRect(x, y, kSide, kSide);
}

}  // namespace drag_view

// The loupe magnifies what the control shows around the pointer, outline included, and keeps
// to the corner farthest from the pointer.
TEST_F(PictureControlTest, TheLoupeMagnifiesThePixelsAroundThePointer) {
  using namespace drag_view;
  const QImage picture = Detailed(320, 240);
  gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
  gui::SetPicture(kPictureControl, picture);
  QWidget* control = gui::ControlWidget(kPictureControl);

  gui::Outline box;
  box.shape = gui::Outline::kBox;
  box.corner = {100, 90};
  box.farCorner = {140, 130};
  struct Case {
    const char* name;
    QPoint pointer;
    gui::Outline outline;
    bool right, bottom;  // where the loupe goes
  };
  const std::vector<Case> cases = {
      {"near the top left", {10, 10}, {}, true, true},
      {"near the top right", {310, 12}, {}, false, true},
      {"near the bottom left", {8, 230}, {}, true, false},
      {"near the bottom right", {300, 235}, {}, false, false},
      {"left of the picture", {-5, 120}, {}, true, false},
      {"below the picture", {161, 250}, {}, false, false},
      {"on the outline", {100, 100}, box, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::DragView view;
    view.outline = c.outline;
    // What the control shows without the loupe, which the loupe must magnify.
    gui::SetPictureDragView(kPictureControl, view);
    const QImage plain = control->grab().toImage();
    view.loupe = true;
    view.pointer = c.pointer;
    gui::SetPictureDragView(kPictureControl, view);
    const QImage shown = control->grab().toImage();

    const QRect frame = LoupeAt(control->size(), c.right, c.bottom);
    for (int i = 0; i < kSide; ++i) {
      for (const QPoint& p :
           {QPoint(frame.left() + i, frame.top()), QPoint(frame.left() + i, frame.bottom()),
            QPoint(frame.left(), frame.top() + i), QPoint(frame.right(), frame.top() + i)})
        ASSERT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << "frame at " << p.x() << "," << p.y();
    }
    const int half = gui::kLoupePixels / 2;
    for (int by = 0; by < gui::kLoupePixels; ++by) {
      for (int bx = 0; bx < gui::kLoupePixels; ++bx) {
        // The blocks next to the pointer's own carry its frame.
        if (std::abs(bx - half) <= 1 && std::abs(by - half) <= 1 && (bx != half || by != half))
          continue;
        const QPoint source = c.pointer + QPoint(bx - half, by - half);
        const QRgb expected = plain.rect().contains(source) ? plain.pixel(source) : kOutside;
        const QPoint block = frame.topLeft() + QPoint(1, 1) + QPoint(bx, by) * gui::kLoupeZoom;
        for (int dy = 0; dy < gui::kLoupeZoom; ++dy) {
          for (int dx = 0; dx < gui::kLoupeZoom; ++dx)
            ASSERT_EQ(shown.pixel(block + QPoint(dx, dy)), expected)
                << "block " << bx << "," << by << " for " << source.x() << "," << source.y();
        }
      }
    }
    // The pointer's block framed dark, and light round that.
    const QPoint cell = frame.topLeft() + QPoint(1, 1) + QPoint(half, half) * gui::kLoupeZoom;
    EXPECT_EQ(shown.pixel(cell - QPoint(1, 1)), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(cell + QPoint(gui::kLoupeZoom, gui::kLoupeZoom)), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(cell - QPoint(2, 2)), qRgb(255, 255, 255));
    // Outside the loupe the control shows what it showed without it.
    for (const QPoint& p : {QPoint(frame.left() - 1, frame.top()), QPoint(frame.right() + 1, 100),
                            QPoint(160, frame.top() - 1), QPoint(160, frame.bottom() + 1)}) {
      if (shown.rect().contains(p) && !frame.contains(p)) {
        EXPECT_EQ(shown.pixel(p), plain.pixel(p));
      }
    }
  }
}

// The label stays near the pointer, on the side where it fits, wholly inside the control and
// off the pointer's hot spot.
TEST_F(PictureControlTest, TheLabelKeepsBesideThePointerAndInsideTheControl) {
  SharedPicture shown(300, 200);
  QWidget* control = shown.control;
  struct Case {
    const char* name;
    QPoint pointer;
    int side;   // +1: the label right of the pointer, -1: left of it
    int above;  // +1: above it, -1: below it
  };
  const std::vector<Case> cases = {
      {"in the middle", {150, 100}, +1, +1},        {"near the right edge", {295, 100}, -1, +1},
      {"near the top", {150, 4}, +1, -1},           {"near the top right", {298, 2}, -1, -1},
      {"right of the picture", {340, 100}, -1, +1},
  };
  const QImage plain = control->grab().toImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::DragView view;
    view.label = QStringLiteral("-1234, 5678  -90 × 12");
    view.pointer = c.pointer;
    gui::SetPictureDragView(kPictureControl, view);
    const QRect changed = Differing(control->grab().toImage(), plain);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.width(), 60) << "the whole text, on its plate";
    EXPECT_FALSE(changed.contains(c.pointer));
    // Right of the pointer or left of it, above it or below it.
    EXPECT_TRUE(c.side > 0 ? changed.left() > c.pointer.x() : changed.right() < c.pointer.x());
    EXPECT_TRUE(c.above > 0 ? changed.bottom() < c.pointer.y() : changed.top() > c.pointer.y());
    EXPECT_LT((changed.center() - c.pointer).manhattanLength(), 200);
  }
  gui::SetPictureDragView(kPictureControl, {});
  EXPECT_EQ(control->grab().toImage(), plain);
}

// The label goes to the left only when it would cross the picture's right edge: where its
// last column lands on the picture's last column it stays right of the pointer.
TEST_F(PictureControlTest, TheLabelTurnsLeftOnlyWhereItWouldLeaveThePicture) {
  SharedPicture shown(300, 200);
  QWidget* control = shown.control;
  const QImage plain = control->grab().toImage();
  const auto labelAt = [&](QPoint pointer) {
    gui::DragView view;
    view.label = QStringLiteral("-1234, 5678  -90 × 12");
    view.pointer = pointer;
    gui::SetPictureDragView(kPictureControl, view);
    return Differing(control->grab().toImage(), plain);
  };
  const QRect middle = labelAt({100, 100});
  ASSERT_FALSE(middle.isEmpty());
  const int gap = middle.left() - 100;
  const int fitting = 299 - gap - middle.width() + 1;  // the label's last column on column 299
  for (const auto& [x, right] :
       {std::pair{fitting - 1, true}, std::pair{fitting, true}, std::pair{fitting + 1, false}}) {
    SCOPED_TRACE(x);
    const QRect label = labelAt({x, 100});
    EXPECT_EQ(label.left() > x, right);
    EXPECT_EQ(label.width(), middle.width());
  }
  gui::SetPictureDragView(kPictureControl, {});
}

// A label is left out where the visible picture is too narrow or too low for it, either way.
TEST_F(PictureControlTest, TheLabelIsLeftOutWhereThePictureCannotHoldIt) {
  struct Case {
    int width, height;
    bool shown;
  };
  for (const Case& c : {Case{300, 200, true}, Case{30, 300, false}, Case{300, 8, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    SharedPicture shown(c.width, c.height);
    const QImage plain = shown.control->grab().toImage();
    gui::DragView view;
    view.label = QStringLiteral("-1234, 5678  -90 × 12");
    view.pointer = {c.width / 2, c.height / 2};
    gui::SetPictureDragView(kPictureControl, view);
    EXPECT_EQ(shown.control->grab().toImage() != plain, c.shown);
    gui::FreeControl(kPictureControl);
  }
}

// Every change of outline, label or loupe repaints only where the old and the new ones were,
// all of where the old and the new label are, and clearing them leaves the picture as it was.
TEST_F(PictureControlTest, ADragViewRepaintsOnlyWhereItWasAndIsAndLeavesNothing) {
  using namespace drag_view;
  SharedPicture shown(400, 300);
  QWidget* control = shown.control;
  const QImage plain = control->grab().toImage();
  PaintSpy spy;
  control->installEventFilter(&spy);

  const auto box = [](QPoint from, QPoint to) {
    gui::Outline outline;
    outline.shape = gui::Outline::kBox;
    outline.corner = from;
    outline.farCorner = to;
    return outline;
  };
  // Where a view may paint: its outline's lines, its loupe, and the label's neighbourhood.
  const auto reach = [&](const gui::DragView& view) {
    QRegion region;
    if (view.outline.shape == gui::Outline::kBox) {
      const QRect pixels = QRect(view.outline.corner, view.outline.farCorner).normalized();
      const QRect outer = pixels.adjusted(-1, -1, 1, 1);
      region = QRegion(outer) - QRegion(outer.adjusted(2, 2, -2, -2));
    }
    if (view.loupe) {
      const bool right = 2 * view.pointer.x() < 399, bottom = 2 * view.pointer.y() < 299;
      region += LoupeAt(control->size(), right, bottom);
    }
    if (!view.label.isEmpty()) region += QRect(view.pointer - QPoint(200, 40), QSize(400, 80));
    return region;
  };
  std::vector<gui::DragView> steps(4);
  steps[0].outline = box({50, 50}, {60, 55});
  steps[0].label = QStringLiteral("50, 50  10 × 5");
  steps[0].loupe = true;
  steps[0].pointer = {60, 55};
  steps[1] = steps[0];
  steps[1].outline = box({50, 50}, {61, 57});
  steps[1].label = QStringLiteral("50, 50  11 × 7");
  steps[1].pointer = {61, 57};
  steps[2] = steps[1];  // across the middle: the loupe changes corner
  steps[2].outline = box({50, 50}, {250, 200});
  steps[2].label = QStringLiteral("50, 50  200 × 150");
  steps[2].pointer = {250, 200};
  // steps[3]: nothing, as after the release

  // Where each step's label is drawn, the label shown alone.
  const auto labelRect = [&](const gui::DragView& view) {
    if (view.label.isEmpty()) return QRect();
    gui::DragView only;
    only.label = view.label;
    only.pointer = view.pointer;
    gui::SetPictureDragView(kPictureControl, only);
    const QRect drawn = Differing(control->grab().toImage(), plain);
    gui::SetPictureDragView(kPictureControl, {});
    return drawn;
  };
  std::vector<QRect> labels;
  for (const gui::DragView& view : steps) labels.push_back(labelRect(view));
  QCoreApplication::processEvents();

  gui::DragView before;
  QRect labelBefore;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const gui::DragView& view = steps[i];
    SCOPED_TRACE(view.label.toStdString());
    spy.painted = QRegion();
    gui::SetPictureDragView(kPictureControl, view);
    EXPECT_EQ(gui::PictureDragViewForTesting(kPictureControl), view);
    QCoreApplication::processEvents();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_EQ(spy.painted - reach(before) - reach(view), QRegion());
    if (view.label != before.label || view.pointer != before.pointer) {
      EXPECT_EQ(QRegion(labelBefore) - spy.painted, QRegion()) << "the old label stays";
      EXPECT_EQ(QRegion(labels[i]) - spy.painted, QRegion()) << "the new label is not drawn";
    }
    before = view;
    labelBefore = labels[i];
  }
  control->removeEventFilter(&spy);
  EXPECT_EQ(control->grab().toImage(), plain);
  for (quint32 pixel : shown.pixels) ASSERT_EQ(pixel, 0xFF808080u);
}

// What the screen shows after each change of the drag view or the mark is what painting the
// whole control shows: nothing of the old ones is left and nothing of the others bitten
// away, at fractional scales too, where a logical pixel's edge falls inside a device pixel.
// (grab() paints the control anew; the screen keeps what was painted before.)
TEST_F(PictureControlTest, DragViewsAndMarksLeaveNoTraceOnTheScreenAtAnyScale) {
  SharedPicture shown(300, 200);
  QWidget* window = gui::WindowWidget(0);
  const auto screen = [window] {
    QCoreApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage();
  };
  const auto paintedAnew = [&] {
    shown.control->update();
    return screen();
  };
  for (int i = 0; i <= 12; ++i) {
    SCOPED_TRACE(i);
    gui::DragView view;
    view.outline.shape = i % 2 ? gui::Outline::kBox : gui::Outline::kCircle;
    view.outline.corner = view.outline.centre = {40, 30};
    view.outline.farCorner = view.pointer = {41 + 13 * i, 31 + 9 * i};
    view.outline.radius = 3 + 7 * i;
    view.label = QStringLiteral("%1, %2  %3 × %4").arg(40).arg(30).arg(1 + 13 * i).arg(1 + 9 * i);
    view.loupe = true;
    gui::SetPictureDragView(kPictureControl, view);
    // A mark beside the drag view, moving the other way.
    gui::Outline mark;
    mark.shape = gui::Outline::kBox;
    mark.corner = {200 - 7 * i, 23 + 5 * i};
    mark.farCorner = {243 - 7 * i, 50 + 5 * i};
    gui::SetPictureMark(kPictureControl, mark);
    const QImage changed = screen();
    EXPECT_EQ(Differing(changed, paintedAnew()), QRect());
    // Picture pixels changed right beside the mark's outline, as a tint pass changes them.
    const QRect beside(mark.farCorner.x() + 1 + i % 3, mark.corner.y(), 5, 20);
    for (int y = beside.top(); y <= beside.bottom(); ++y)
      for (int x = beside.left(); x <= beside.right(); ++x) shown.pixels[y * 300 + x] ^= 0x303030;
    gui::RepaintPicture(kPictureControl, beside);
    const QImage tinted = screen();
    EXPECT_EQ(Differing(tinted, paintedAnew()), QRect());
  }
  gui::SetPictureDragView(kPictureControl, {});
  gui::SetPictureMark(kPictureControl, {});
  EXPECT_EQ(Differing(screen(), paintedAnew()), QRect());
}

// An outline whose area will cover no pixel is drawn dashed in red; any other in black.
TEST_F(PictureControlTest, AnOutlineThatCoversNothingIsDashedRed) {
  SharedPicture shown(200, 150);
  QWidget* control = shown.control;
  for (bool coversNothing : {false, true}) {
    SCOPED_TRACE(coversNothing);
    gui::Outline outline;
    outline.shape = gui::Outline::kBox;
    outline.corner = {100, 80};
    outline.farCorner = {20, 20};
    outline.coversNothing = coversNothing;
    gui::SetPictureDragView(kPictureControl, OutlineOnly(outline));
    const QImage now = control->grab().toImage();
    int red = 0, black = 0;
    for (int x = 20; x <= 100; ++x) {
      for (int y : {20, 80}) {
        red += now.pixel(x, y) == qRgb(220, 0, 0);
        black += now.pixel(x, y) == qRgb(0, 0, 0);
      }
    }
    EXPECT_EQ(red > 0, coversNothing);
    EXPECT_EQ(black > 0, !coversNothing);
    if (coversNothing) {
      EXPECT_LT(red, 2 * 81) << "dashed, not solid";
    }
  }
}

// Behind a transparent picture a checkerboard of two greys shows, on screen only.
TEST_F(PictureControlTest, TransparentPixelsShowACheckerboard) {
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  picture.setPixel(7, 7, qRgba(255, 0, 0, 255));
  gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0);
  gui::SetPicture(kPictureControl, picture);
  const QImage now = gui::ControlWidget(kPictureControl)->grab().toImage();
  const QRgb light = now.pixel(0, 0), dark = now.pixel(4, 0);
  EXPECT_NE(light, dark);
  for (QRgb grey : {light, dark}) {
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
  }
  EXPECT_EQ(now.pixel(3, 3), light);
  EXPECT_EQ(now.pixel(0, 4), dark);
  EXPECT_EQ(now.pixel(4, 4), light);
  EXPECT_EQ(now.pixel(7, 7), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(0, 0), qRgba(0, 0, 0, 0)) << "the picture's pixels stay as they are";
}

}  // namespace
}  // namespace gui_test

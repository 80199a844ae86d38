// The picture control: sizing to its picture, painting from the caller's pixels, repainting
// only a changed part.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>

#include "gui/gui.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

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

// The outline is drawn over the picture on screen only, and each change repaints only what
// the old and the new outline cover.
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
  const QRect boxReach(19, 9, 43, 33);         // the box's pixels and the light line outside
  const QRect circleReach(87, 67, 27, 27);     // centre +- (radius + 3)

  struct Step {
    const char* what;
    gui::Outline outline;
    QRegion reach;                // where it may paint: the old and the new outline
    std::vector<QPoint> dark;     // pixels on the outline
    std::vector<QPoint> untouched;
  };
  const std::vector<Step> steps = {
      {"box", box, QRegion(boxReach), {{20, 10}, {60, 40}, {20, 40}, {40, 10}}, {{40, 25}, {21, 11}}},
      {"circle", circle, QRegion(circleReach) + boxReach, {{111, 80}, {100, 69}, {89, 80}},
       {{100, 80}, {110, 80}, {40, 10}}},
      {"none", {}, QRegion(circleReach), {}, {{111, 80}, {100, 69}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    spy.painted = QRegion();
    gui::SetPictureOutline(kPictureControl, step.outline);
    EXPECT_EQ(gui::PictureOutline(kPictureControl), step.outline);
    QCoreApplication::processEvents();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_EQ(spy.painted - step.reach, QRegion());
    const QImage shown = control->grab().toImage();
    for (const QPoint& p : step.dark) EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint& p : step.untouched)
      EXPECT_EQ(shown.pixel(p), qRgb(128, 128, 128)) << p.x() << "," << p.y();
  }
  // The picture's own pixels never change.
  for (quint32 pixel : shown.pixels) ASSERT_EQ(pixel, 0xFF808080u);
  // A box the size of the picture repaints thin strips, not its whole inside.
  spy.painted = QRegion();
  box.corner = {0, 0};
  box.farCorner = {199, 149};
  gui::SetPictureOutline(kPictureControl, box);
  QCoreApplication::processEvents();
  EXPECT_FALSE(spy.painted.intersects(QRect(2, 2, 196, 146)));
  control->removeEventFilter(&spy);
}

}  // namespace
}  // namespace gui_test

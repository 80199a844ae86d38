// Event records: control events of buttons and the picture control, left-button releases
// with the client cursor, close requests, and taking events with and without waiting.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QTimer>

#include "gui/gui.h"
#include "tests/gui/dialog_driver.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

constexpr QPoint kOnPicture(350, 60);
constexpr QPoint kOutside(-1, -1);

class EventsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CreateControls();
    picture_.fill(Qt::gray);
    ASSERT_EQ(gui::CreatePictureControl(kPictureControl, 300, 10, 0, 0), kPictureControl);
    gui::SetPicture(kPictureControl, picture_);
    TakeEvents();
  }

  QImage picture_{200, 150, QImage::Format_RGB32};
};

TEST_F(EventsTest, PictureControlReportsPressesAndDoubleClicks) {
  struct Case {
    std::string name;
    std::function<void()> act;
    std::vector<gui::Event> expected;
  };
  const std::vector<Case> cases = {
      {"left click",
       [] { MouseClick(kOnPicture); },
       {ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture), ReleaseEvent(kOnPicture)}},
      // The second press of a double click is a press like the first.
      {"left double click",
       [] { MouseDoubleClick(kOnPicture); },
       {ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture), ReleaseEvent(kOnPicture),
        ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture), ReleaseEvent(kOnPicture)}},
      {"right click",
       [] { MouseClick(kOnPicture, Qt::RightButton); },
       {ControlEvent(kPictureControl, gui::kRightClick, kOnPicture)}},
      {"right double click",
       [] { MouseDoubleClick(kOnPicture, Qt::RightButton); },
       {ControlEvent(kPictureControl, gui::kRightClick, kOnPicture),
        ControlEvent(kPictureControl, gui::kRightDoubleClick, kOnPicture)}},
      {"middle click", [] { MouseClick(kOnPicture, Qt::MiddleButton); }, {}},
      {"press at the picture's corner",
       [] {
         MouseClick({300, 10});
       },
       {ControlEvent(kPictureControl, gui::kLeftPress, {300, 10}), ReleaseEvent({300, 10})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(TakeEvents(), c.expected);
  }
}

TEST_F(EventsTest, ButtonClicksAreControlEventsAndNoRelease) {
  const QPoint onLoad = ControlCentre(17);
  MouseClick(onLoad);
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ControlEvent(17, 0, onLoad)});

  const QPoint onCircle = ClientPoint(12, QPoint(8, 15));
  MouseClick(onCircle);
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ControlEvent(12, 0, onCircle)});

  // A checked option button still reports the click.
  MouseClick(onCircle);
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ControlEvent(12, 0, onCircle)});
}

// Every left release in window 0, wherever the press was, except the one that completes a
// button's click; the cursor is the release's, or (-1, -1) outside the client area.
TEST_F(EventsTest, LeftReleasesCarryTheClientCursor) {
  struct Case {
    std::string name;
    QPoint press;
    QPoint release;
    std::vector<gui::Event> expected;
  };
  const gui::Event pressed = ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture);
  // A drag from the picture reports its moves too, with the same cursor rule.
  const auto dragged = [&](QPoint to) {
    return std::vector<gui::Event>{pressed, MoveEvent(to), ReleaseEvent(to)};
  };
  const std::vector<Case> cases = {
      {"over the code editor", kOnPicture, {50, 50}, dragged({50, 50})},
      {"over the text field", kOnPicture, {150, 245}, dragged({150, 245})},
      {"over a button", kOnPicture, ControlCentre(17), dragged(ControlCentre(17))},
      {"over empty window area", kOnPicture, {700, 580}, dragged({700, 580})},
      {"at the last client pixel", kOnPicture, {799, 599}, dragged({799, 599})},
      {"right of the window", kOnPicture, {800, 100}, dragged(kOutside)},
      {"below the window", kOnPicture, {100, 600}, dragged(kOutside)},
      {"left of the window", kOnPicture, {-1, 100}, dragged(kOutside)},
      {"above the window", kOnPicture, {100, -1}, dragged(kOutside)},
      {"far away", kOnPicture, {3000, 2000}, dragged(kOutside)},
      {"click on empty window area", {700, 580}, {700, 580}, {ReleaseEvent({700, 580})}},
      {"click through the label", {150, 222}, {150, 222}, {ReleaseEvent({150, 222})}},
      {"click into the code editor", {50, 50}, {50, 50}, {ReleaseEvent({50, 50})}},
      {"click into the text field", {150, 245}, {150, 245}, {ReleaseEvent({150, 245})}},
      // Pressed on a button but released off it: no click, and the release that the button
      // passes on to the window counts once.
      {"button left before release", ControlCentre(17), {200, 400}, {ReleaseEvent({200, 400})}},
      {"button left to the outside", ControlCentre(17), {900, 400}, {ReleaseEvent(kOutside)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MousePress(c.press);
    MouseMove(c.release);
    MouseRelease(c.release);
    EXPECT_EQ(TakeEvents(), c.expected);
  }
}

// The window system may have the window somewhere other than where Qt believes (a compositor
// placed it, or it was moved, and Qt was not told): positions stay relative to the client
// area all the same.
TEST_F(EventsTest, PositionsDoNotDependOnWhereTheWindowIs) {
  const QPoint onLoad = ControlCentre(17);
  const gui::Event pressed = ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture);
  for (const QPoint offset :
       {QPoint(165, 125), QPoint(-300, -200), QPoint(1000, 700), QPoint(0, 40)}) {
    SCOPED_TRACE(testing::Message() << "window off by " << offset.x() << ", " << offset.y());
    UnseenWindowOffset() = offset;
    MousePress(kOnPicture);
    MouseMove({400, 100});
    MouseRelease({400, 100});
    EXPECT_EQ(TakeEvents(),
              (std::vector<gui::Event>{pressed, MoveEvent({400, 100}), ReleaseEvent({400, 100})}));
    MousePress(kOnPicture);
    MouseMove({810, 100});
    MouseRelease({810, 100});
    EXPECT_EQ(TakeEvents(),
              (std::vector<gui::Event>{pressed, MoveEvent(kOutside), ReleaseEvent(kOutside)}));
    MousePress({50, 50});
    MouseRelease({60, 70});
    EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ReleaseEvent({60, 70})});
    MouseClick(onLoad);
    EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ControlEvent(17, 0, onLoad)});
  }
  UnseenWindowOffset() = {};
}

// Positions between two pixels, as a fractional scale factor or a fine pointer gives them, are
// the pixel under the pointer, whatever the scale factor (the test program runs again under
// QT_SCALE_FACTOR 1.25, 1.5, 1.75 and 2 for this test).
TEST_F(EventsTest, APositionIsThePixelUnderThePointerAtAnyScale) {
  SCOPED_TRACE(testing::Message() << "scale factor " << window_->devicePixelRatioF());
  struct Case {
    std::string name;
    std::function<void()> act;
    std::vector<gui::Event> expected;
  };
  const gui::Event pressed = ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture);
  const QPoint circlePixel = ClientPoint(12, QPoint(8, 15));
  const QPointF onCircle = QPointF(circlePixel) + QPointF(0.5, 0.5);
  const std::vector<Case> cases = {
      {"on the picture",
       [] {
         MousePress({350.5, 60.5});
         MouseMove({400.5, 100.5});
         MouseRelease({400.5, 100.5});
       },
       {pressed, MoveEvent({400, 100}), ReleaseEvent({400, 100})}},
      {"at the picture's top-left pixel, released left of it",
       [] {
         MousePress({300.5, 10.5});
         MouseRelease({299.5, 9.5});
       },
       {ControlEvent(kPictureControl, gui::kLeftPress, {300, 10}), MoveEvent({299, 9}),
        ReleaseEvent({299, 9})}},
      {"released on the last client pixel",
       [] {
         MousePress({350.5, 60.5});
         MouseRelease({799.5, 599.5});
       },
       {pressed, MoveEvent({799, 599}), ReleaseEvent({799, 599})}},
      {"released half a pixel right of the window",
       [] {
         MousePress({350.5, 60.5});
         MouseRelease({800.5, 100.5});
       },
       {pressed, MoveEvent(kOutside), ReleaseEvent(kOutside)}},
      {"released half a pixel left of the window",
       [] {
         MousePress({350.5, 60.5});
         MouseRelease({-0.5, 100.5});
       },
       {pressed, MoveEvent(kOutside), ReleaseEvent(kOutside)}},
      {"a button clicked", [=] { MouseClick(onCircle); }, {ControlEvent(12, 0, circlePixel)}},
      // A click from the keyboard carries where the pointer is.
      {"a button clicked from the keyboard",
       [] {
         MouseMove({150.5, 400.5});
         gui::ControlWidget(13)->setFocus();
         QTest::keyClick(gui::ControlWidget(13), Qt::Key_Space);
       },
       {ControlEvent(13, 0, {150, 400})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(TakeEvents(), c.expected);
  }
}

// The pixel a press reads is the picture pixel drawn under the pointer, at points either side
// of every device-pixel edge across a picture whose colours say where each pixel is, delivered
// as the window system delivers them: to the picture control's native window where the device
// pixel lies in it, else to the main window. At 1.25 and 1.75 the control's place falls on half
// a device pixel, and its width, 41, leaves it a device column beside its native window. (The
// test program runs again under QT_SCALE_FACTOR 1.25, 1.5, 1.75 and 2 for this test.)
TEST_F(EventsTest, ThePixelReadIsThePixelDrawnAtAnyScale) {
  const double scale = window_->devicePixelRatioF();
  SCOPED_TRACE(testing::Message() << "scale factor " << scale);
  QImage coded(41, 30, QImage::Format_RGB32);
  for (int y = 0; y < coded.height(); ++y) {
    for (int x = 0; x < coded.width(); ++x) coded.setPixel(x, y, qRgb(x, y, 200));
  }
  picture_ = coded;
  gui::SetPicture(kPictureControl, picture_);
  ASSERT_NE(gui::ControlHandle(kPictureControl), 0u);  // native, as the editor's
  QCoreApplication::processEvents();
  const QImage shown = window_->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(800, 600) * scale);
  const QRect picture(300, 10, 41, 30);
  // The device pixels from two before the picture to two past it, each way; across the
  // middle of the picture the other way.
  const int firstX = int(picture.left() * scale) - 2;
  const int lastX = int((picture.right() + 1) * scale) + 2;
  const int firstY = int(picture.top() * scale) - 2;
  const int lastY = int((picture.bottom() + 1) * scale) + 2;
  const int middleX = int((picture.left() + 20.5) * scale);
  const int middleY = int((picture.top() + 15.5) * scale);
  std::vector<QPoint> devicePixels;
  for (int x = firstX; x <= lastX; ++x) devicePixels.emplace_back(x, middleY);
  for (int y = firstY; y <= lastY; ++y) devicePixels.emplace_back(middleX, y);
  std::set<std::pair<int, int>> drawnPixels;
  for (const QPoint device : devicePixels) {
    const QRgb drawn = shown.pixel(device);
    const bool drawsPicture = qBlue(drawn) == 200;
    if (drawsPicture) drawnPixels.emplace(qRed(drawn), qGreen(drawn));
    // Just inside the device pixel's left and top edges, and just inside its right and bottom.
    for (const double within : {0.05, 0.95}) {
      SCOPED_TRACE(testing::Message()
                   << "device pixel (" << device.x() << ", " << device.y() << ") + " << within
                   << ", drawn " << qRed(drawn) << ", " << qGreen(drawn) << ", " << qBlue(drawn));
      const QPointF client = (QPointF(device) + QPointF(within, within)) / scale;
      MouseClick(client);
      std::vector<gui::Event> events = TakeEvents();
      ASSERT_FALSE(events.empty());
      const gui::Event& release = events.back();
      ASSERT_EQ(release.kind, gui::kLeftRelease);
      const bool pressed = events.front().kind == gui::kControlEvent;
      if (drawsPicture) {
        const QPoint expected = picture.topLeft() + QPoint(qRed(drawn), qGreen(drawn));
        EXPECT_EQ(events,
                  (std::vector<gui::Event>{ControlEvent(kPictureControl, gui::kLeftPress, expected),
                                           ReleaseEvent(expected)}));
      } else {
        // A press that reaches the control there reads a point beside the picture.
        EXPECT_FALSE(picture.contains(release.cursor));
        if (pressed) {
          EXPECT_EQ(events.front().cursor, release.cursor);
        }
      }
    }
  }
  // Every pixel of the picture's middle row and column was drawn, the two crossing once.
  EXPECT_EQ(drawnPixels.size(), std::size_t(picture.width() + picture.height() - 1));
}

// A modal dialog that opens while the button is held after a press on the picture takes the
// mouse: once it has gone, the next release over the client area, wherever it happens there,
// is the release, and the drag's moves over the client area are reported; a release outside
// the window arrives nowhere, and the next click's release is the one.
TEST_F(EventsTest, AfterADialogInMidDragTheNextReleaseOverTheClientAreaCounts) {
  struct Case {
    std::string name;
    QPoint release;
    std::vector<gui::Event> expected;
  };
  const QPoint onCircle = ClientPoint(12, QPoint(8, 15));
  const std::vector<Case> cases = {
      {"over the picture", {400, 100}, {MoveEvent({400, 100}), ReleaseEvent({400, 100})}},
      {"over another place of the picture",
       kOnPicture,
       {MoveEvent(kOnPicture), ReleaseEvent(kOnPicture)}},
      // Not the button's click: the press was not on it.
      {"over an option button", onCircle, {MoveEvent(onCircle), ReleaseEvent(onCircle)}},
      {"over the code editor", {50, 50}, {MoveEvent({50, 50}), ReleaseEvent({50, 50})}},
      {"outside the window, then a click", {900, 100}, {ReleaseEvent({60, 70})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MousePress(kOnPicture);
    MouseMove({360, 70});
    EXPECT_EQ(TakeEvents(),
              (std::vector<gui::Event>{ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture),
                                       MoveEvent({360, 70})}));
    auto seen = AnswerFileDialog("");
    gui::OpenFileDialog("Bild laden", "*.*", "Alle Dateien (*.*)|*.*", 0);
    ASSERT_TRUE(seen->shown);
    MouseMove(c.release);
    MouseRelease(c.release);
    if (c.release.x() > 800) MouseClick({60, 70});
    EXPECT_EQ(TakeEvents(), c.expected);
    EXPECT_TRUE(gui::ControlState(11)) << "an option button changed";
  }
}

// Moves are reported only during a left-button drag that began on the picture, and only the
// newest of the moves still waiting is kept.
TEST_F(EventsTest, MovesAreReportedOnlyWhileDraggingFromThePicture) {
  MouseMove(kOnPicture);
  MouseMove({360, 70});
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{}) << "hovering";

  MousePress(kOnPicture, Qt::RightButton);
  MouseMove({360, 70});
  MouseRelease({360, 70}, Qt::RightButton);
  EXPECT_EQ(TakeEvents(),
            (std::vector<gui::Event>{ControlEvent(kPictureControl, gui::kRightClick, kOnPicture)}));

  MousePress({50, 50});
  MouseMove({60, 60});
  MouseRelease({60, 60});
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ReleaseEvent({60, 60})})
      << "drag in the code editor";

  MousePress(kOnPicture);
  MouseMove({360, 70});
  MouseMove({370, 80});
  EXPECT_EQ(TakeEvents(),
            (std::vector<gui::Event>{ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture),
                                     MoveEvent({370, 80})}));
  MouseMove({380, 90});
  MouseMove({900, 90});
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{MoveEvent(kOutside)});
  MouseRelease({390, 95});
  EXPECT_EQ(TakeEvents(), (std::vector<gui::Event>{MoveEvent({390, 95}), ReleaseEvent({390, 95})}));
}

TEST_F(EventsTest, ReleasesInOtherWindowsAreNotReported) {
  ASSERT_EQ(gui::OpenWindow(1, 900, 0, 200, 200, "other"), 1);
  ASSERT_EQ(gui::CreateButton(40, 10, 10, 80, 30, "other"), 40);
  MouseClick({150, 150}, Qt::LeftButton, 1);
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{});
  // Its buttons still report clicks, with the cursor outside window 0.
  MouseClick({20, 20}, Qt::LeftButton, 1);
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{ControlEvent(40, 0, kOutside)});
}

TEST_F(EventsTest, PictureControlWithNativeHandleStillReports) {
  EXPECT_NE(gui::ControlHandle(kPictureControl), 0u);
  MouseClick(kOnPicture);
  EXPECT_EQ(TakeEvents(),
            (std::vector<gui::Event>{ControlEvent(kPictureControl, gui::kLeftPress, kOnPicture),
                                     ReleaseEvent(kOnPicture)}));
}

TEST_F(EventsTest, CloseRequestIsQueuedAndTheWindowStays) {
  QCursor::setPos(window_->mapToGlobal(QPoint(5, 7)));
  QCoreApplication::processEvents();
  TakeEvents();
  window_->close();
  EXPECT_TRUE(window_->isVisible());
  const gui::Event event = gui::PollEventForTesting();
  EXPECT_EQ(event.kind, gui::kCloseRequest);
  EXPECT_EQ(event.window, 0);
  EXPECT_EQ(event.cursor, QPoint(5, 7));
  EXPECT_EQ(gui::WindowWidget(0), window_);
}

TEST_F(EventsTest, WaitEventSleepsUntilAnEventArrives) {
  QTimer::singleShot(20, window_, [this] { window_->close(); });
  const gui::Event event = gui::WaitEvent();
  EXPECT_EQ(event.kind, gui::kCloseRequest);
  EXPECT_EQ(event.window, 0);
}

TEST_F(EventsTest, PollEventGivesNoEventWhenIdleAndEventCursorFollowsTakenEvents) {
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kNoEvent);
  MousePress(kOnPicture);
  MouseRelease({800, 5});
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kControlEvent);
  EXPECT_EQ(gui::EventCursorForTesting(), kOnPicture);
  // The window system moves the cursor to where the button goes up.
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kMouseMove);
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kLeftRelease);
  EXPECT_EQ(gui::EventCursorForTesting(), kOutside);
  EXPECT_EQ(gui::PollEventForTesting().kind, gui::kNoEvent);
  EXPECT_EQ(gui::EventCursorForTesting(), kOutside);
}

}  // namespace
}  // namespace gui_test

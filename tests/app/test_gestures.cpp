// The event loop's three gestures, fed with events as the GUI layer reports them.
#include <QBuffer>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "gui/for_testing.h"
#include "imaging/store.h"
#include "tests/app/app_test.h"
#include "tests/file_faults.h"
#include "tests/gui/dialog_driver.h"
#include "tests/text_edits.h"

namespace {

using editor::kAreaId;
using editor::kPictureControl;

using app_test::Fields;
using app_test::kBright;
using app_test::kGrey;
using editor::kAreaIdField;

class Gestures : public app_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ShowPicture();
  }

  // The two areas the outline and label cases press on: a box at (20, 20) to (60, 50), then
  // a circle of radius 5 around (120, 100); circle mode stays chosen.
  void DrawBoxAndCircle() {
    Drag(20, 20, 60, 50);
    Mode(editor::kCircleOption);
    Drag(120, 100, 123, 104);
  }
};

struct CreateCase {
  const char* name;
  bool box;
  QPoint from, to;
  QString line;
  std::vector<int> fields;  // gadget, id, x, y, width, height, type, radius
};

class Create : public Gestures, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(Create, AppendsTheLineAndAddsTheArea) {
  const CreateCase& c = GetParam();
  Mode(c.box ? editor::kBoxOption : editor::kCircleOption);
  Drag(c.from.x(), c.from.y(), c.to.x(), c.to.y());
  EXPECT_EQ(Lines(), QStringList{c.line});
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Fields(Areas()[0]), c.fields);
  EXPECT_FALSE(state_.dragging);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, Create,
    ::testing::Values(
        CreateCase{"box",
                   true,
                   {10, 20},
                   {40, 60},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)",
                   {kPictureControl, kAreaId, 10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius}},
        CreateCase{
            "negative_box",
            true,
            {40, 60},
            {10, 20},
            "ZonemapGadget_AddArea(#AreaGadget,#AreaID,40,60,-30,-40)",
            {kPictureControl, kAreaId, 40, 60, -30, -40, kZonemapBox, kZonemapDefaultRadius}},
        CreateCase{"zero_box",
                   true,
                   {5, 5},
                   {5, 5},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,5,5,0,0)",
                   {kPictureControl, kAreaId, 5, 5, 0, 0, kZonemapBox, kZonemapDefaultRadius}},
        CreateCase{"circle_5",
                   false,
                   {100, 50},
                   {103, 54},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,50,0,0,1,5)",
                   {kPictureControl, kAreaId, 100, 50, 0, 0, kZonemapCircle, 5}},
        CreateCase{"circle_1",
                   false,
                   {100, 50},
                   {101, 51},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,50,0,0,1,1)",
                   {kPictureControl, kAreaId, 100, 50, 0, 0, kZonemapCircle, 1}},
        CreateCase{"circle_4",
                   false,
                   {100, 50},
                   {102, 53},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,50,0,0,1,4)",
                   {kPictureControl, kAreaId, 100, 50, 0, 0, kZonemapCircle, 4}},
        CreateCase{"circle_0",
                   false,
                   {7, 8},
                   {7, 8},
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,7,8,0,0,1,0)",
                   {kPictureControl, kAreaId, 7, 8, 0, 0, kZonemapCircle, 0}},
        // Released outside the window: the cursor reads (-1, -1) before the subtraction.
        CreateCase{
            "release_outside",
            true,
            {10, 10},
            {-301, -11},
            "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,-311,-21)",
            {kPictureControl, kAreaId, 10, 10, -311, -21, kZonemapBox, kZonemapDefaultRadius}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gestures, EveryCreatedBoxIsShownBrightened) {
  Drag(10, 20, 40, 60);
  EXPECT_EQ(Pixel(11, 21), kBright);
  EXPECT_EQ(Pixel(39, 59), kBright);
  EXPECT_EQ(Pixel(10, 20), kGrey);
  EXPECT_EQ(Pixel(40, 30), kGrey);
  Drag(60, 60, 50, 50);  // negative: brightens nothing
  EXPECT_EQ(Pixel(55, 55), kGrey);
}

TEST_F(Gestures, TextsAreReadAtEachRelease) {
  Drag(1, 1, 5, 5);
  gui::SetControlText(kAreaIdField, "other, id");
  Drag(2, 2, 6, 6);
  EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,1,1,4,4)",
                                  "ZonemapGadget_AddArea(#AreaGadget,other, id,2,2,4,4)"}));
}

TEST_F(Gestures, MoveShiftsTheAreaAndRewritesOnlyItsLine) {
  Drag(10, 10, 30, 30);
  Drag(50, 50, 60, 70);
  Mode(editor::kCircleOption);
  Drag(100, 100, 103, 104);
  Mode(editor::kMoveOption);
  Drag(55, 55, 70, 60);  // inside the second box, by (15, 5)
  EXPECT_EQ(Fields(Areas()[1]), (std::vector<int>{kPictureControl, kAreaId, 65, 55, 10, 20,
                                                  kZonemapBox, kZonemapDefaultRadius}));
  EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,20,20)",
                                  "ZonemapGadget_AddArea(#AreaGadget,#AreaID,65,55,10,20)",
                                  "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,100,0,0,1,5)"}));
  EXPECT_EQ(Pixel(70, 60), kBright);  // the picture shows the area at its new place
  EXPECT_EQ(Pixel(55, 52), kGrey);

  Drag(101, 101, 91, 96);  // the circle keeps its radius
  EXPECT_EQ(Fields(Areas()[2]),
            (std::vector<int>{kPictureControl, kAreaId, 90, 95, 0, 0, kZonemapCircle, 5}));
  EXPECT_EQ(Lines()[2], "ZonemapGadget_AddArea(#AreaGadget,#AreaID,90,95,0,0,1,5)");
}

TEST_F(Gestures, MoveInPlaceRewritesTheLineWithTheCurrentTexts) {
  Drag(10, 10, 30, 30);
  Mode(editor::kMoveOption);
  state_.gadgetName = "newGadget";
  gui::SetControlText(kAreaIdField, "newId");
  Drag(15, 15, 15, 15);
  EXPECT_EQ(Fields(Areas()[0]), (std::vector<int>{kPictureControl, kAreaId, 10, 10, 20, 20,
                                                  kZonemapBox, kZonemapDefaultRadius}));
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(newGadget,newId,10,10,20,20)"});
}

// The redraw shows the file as it is now: its new colour, the area brightened on it.
TEST_F(Gestures, PressOnNoAreaChangesNothingButStillRedraws) {
  Drag(10, 10, 30, 30);
  int level = 50;
  for (int mode : {editor::kMoveOption, editor::kDeleteOption}) {
    Mode(mode);
    level += 10;
    WritePicture("grey.bmp", 200, 150, QColor(level, level, level));
    Drag(100, 100, 120, 120);
    EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,20,20)"});
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Areas()[0].x, 10);
    EXPECT_EQ(Pixel(100, 100), std::uint32_t(level * 0x010101));
    EXPECT_EQ(Pixel(20, 20), std::uint32_t((level + zonemap::kTintStep) * 0x010101));
  }
}

TEST_F(Gestures, DeleteTheSecondOfThree) {
  Drag(10, 10, 20, 20);
  Drag(30, 30, 40, 40);
  Drag(50, 50, 60, 60);
  DeleteAt(35, 35);
  ASSERT_EQ(Areas().size(), 2u);
  EXPECT_EQ(Areas()[1].x, 50);
  EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,10,10)",
                                  "ZonemapGadget_AddArea(#AreaGadget,#AreaID,50,50,10,10)"}));
  EXPECT_EQ(Pixel(35, 35), kGrey);
  EXPECT_EQ(Pixel(55, 55), kBright);
  Drag(55, 55, 0, 0);  // the former third is now index 1
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,10,10)"});
}

TEST_F(Gestures, OverlapSelectsTheEarlierArea) {
  Drag(10, 10, 50, 50);
  Drag(30, 30, 70, 70);
  DeleteAt(40, 40);
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Areas()[0].x, 30);
}

TEST_F(Gestures, TheModeIsReadAtTheRelease) {
  Drag(10, 10, 30, 30);
  Press(15, 15);  // create mode: no hit test, nothing selected
  Mode(editor::kDeleteOption);
  Release(15, 15);
  EXPECT_EQ(Areas().size(), 1u);

  Mode(editor::kMoveOption);
  Press(15, 15);
  Mode(editor::kCreateOption);
  Release(25, 35);  // creates from the press point instead of moving
  ASSERT_EQ(Areas().size(), 2u);
  EXPECT_EQ(Fields(Areas()[1]), (std::vector<int>{kPictureControl, kAreaId, 15, 15, 10, 20,
                                                  kZonemapBox, kZonemapDefaultRadius}));
  EXPECT_EQ(Areas()[0].x, 10);
}

TEST_F(Gestures, AReleaseWithoutAPressDoesNothing) {
  WritePicture("grey.bmp", 200, 150, QColor(50, 50, 50));
  Release(10, 10);
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_TRUE(Areas().empty());
  EXPECT_EQ(Pixel(10, 10), kGrey);  // no redraw either: the file's new colour does not show
  Drag(10, 10, 20, 20);
  EXPECT_EQ(Pixel(30, 30), 0x323232u);
  Release(50, 50);  // the gesture is already complete
  EXPECT_EQ(Areas().size(), 1u);
}

// Two quick gestures, the second press within the double-click time after the first release,
// as the window system delivers them: the second press starts a gesture like the first.
struct QuickCase {
  const char* name;
  int mode;
  // Picture points: the first press, the first release, where the second press happens
  // (at once) and the second release.
  QPoint press, release, pressAgain, releaseAgain;
  QStringList lines;
};

class QuickSecondPress : public Gestures, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickSecondPress, StartsAGestureLikeTheFirst) {
  const QuickCase& c = GetParam();
  // Two overlapping boxes, (10, 10) to (60, 50) and (30, 30) to (80, 70).
  Drag(10, 10, 60, 50);
  Drag(30, 30, 80, 70);
  Mode(c.mode);
  QApplication::setActiveWindow(gui::WindowWidget(editor::kMainWindow));
  gui_test::MousePress(Client(c.press.x(), c.press.y()));
  gui_test::MouseRelease(Client(c.release.x(), c.release.y()));
  gui_test::MousePressAgain(Client(c.pressAgain.x(), c.pressAgain.y()));
  gui_test::MouseRelease(Client(c.releaseAgain.x(), c.releaseAgain.y()));
  drivers::HandlePendingEvents(state_);
  EXPECT_EQ(Lines(), c.lines);
  EXPECT_FALSE(state_.dragging);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, QuickSecondPress,
    ::testing::Values(
        QuickCase{"create",
                  editor::kCreateOption,
                  {100, 100},
                  {102, 100},
                  {102, 100},
                  {110, 120},
                  {"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,50,40)",
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,30,30,50,40)",
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,100,2,0)",
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,102,100,8,20)"}},
        // Two nudges of the first box by 2 pixels each.
        QuickCase{"move",
                  editor::kMoveOption,
                  {20, 20},
                  {22, 20},
                  {22, 20},
                  {24, 20},
                  {"ZonemapGadget_AddArea(#AreaGadget,#AreaID,14,10,50,40)",
                   "ZonemapGadget_AddArea(#AreaGadget,#AreaID,30,30,50,40)"}},
        // Two clicks on the common part delete the earlier box, then the other.
        QuickCase{"delete", editor::kDeleteOption, {40, 40}, {40, 40}, {40, 40}, {40, 40}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gestures, OtherEventsAreIgnoredAndCloseEndsTheLoop) {
  for (int type : {gui::kRightClick, gui::kRightDoubleClick, 14002}) {
    Send(gui::kControlEvent, editor::kPictureControl, type, Client(10, 10));
  }
  Send(gui::kControlEvent, editor::kBoxOption, 0, Client(10, 10));
  Release(20, 20);
  EXPECT_TRUE(Areas().empty());
  EXPECT_TRUE(Send(gui::kNoEvent, -1, 0, {}));
  Press(10, 10);  // a gesture still open does not keep the program alive
  EXPECT_FALSE(Send(gui::kCloseRequest, -1, 0, {}));
  EXPECT_TRUE(Areas().empty());
}

// While the button is held the picture shows what the release would do, over the picture on
// screen only; the release takes it away.
struct OutlineCase {
  const char* name;
  int mode, shape;
  QPoint press, to;
  gui::Outline::Shape shape_seen;
  QPoint first, second;  // box: corners; circle: centre and (radius, 0)
  bool coversNothing = false;
};

class Outline : public Gestures, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(Outline, FollowsTheDragAndGoesWithTheRelease) {
  const OutlineCase& c = GetParam();
  DrawBoxAndCircle();
  const std::uint32_t before = Pixel(c.to.x(), c.to.y());
  Mode(c.mode);
  Mode(c.shape);
  Press(c.press.x(), c.press.y());
  Send(gui::kMouseMove, -1, 0, Client(c.to.x(), c.to.y()));

  gui::Outline expected;
  expected.shape = c.shape_seen;
  expected.coversNothing = c.coversNothing;
  if (c.shape_seen == gui::Outline::kBox) {
    expected.corner = c.first;
    expected.farCorner = c.second;
  } else if (c.shape_seen == gui::Outline::kCircle) {
    expected.centre = c.first;
    expected.radius = c.second.x();
  }
  EXPECT_EQ(gui::PictureDragViewForTesting(editor::kPictureControl).outline, expected);
  EXPECT_EQ(Pixel(c.to.x(), c.to.y()), before) << "the picture's pixels stay as they are";

  Release(c.to.x(), c.to.y());
  EXPECT_EQ(gui::PictureDragViewForTesting(editor::kPictureControl).outline, gui::Outline{});
}

INSTANTIATE_TEST_SUITE_P(Gestures, Outline,
                         ::testing::Values(OutlineCase{"box",
                                                       editor::kCreateOption,
                                                       editor::kBoxOption,
                                                       {80, 90},
                                                       {30, 140},
                                                       gui::Outline::kBox,
                                                       {80, 90},
                                                       {30, 140},
                                                       /*coversNothing=*/true},
                                           OutlineCase{"circle",
                                                       editor::kCreateOption,
                                                       editor::kCircleOption,
                                                       {80, 90},
                                                       {82, 93},
                                                       gui::Outline::kCircle,
                                                       {80, 90},
                                                       {4, 0}},
                                           OutlineCase{"move_box",
                                                       editor::kMoveOption,
                                                       editor::kBoxOption,
                                                       {30, 30},
                                                       {45, 35},
                                                       gui::Outline::kBox,
                                                       {35, 25},
                                                       {75, 55}},
                                           OutlineCase{"move_circle",
                                                       editor::kMoveOption,
                                                       editor::kBoxOption,
                                                       {121, 101},
                                                       {101, 91},
                                                       gui::Outline::kCircle,
                                                       {100, 90},
                                                       {5, 0}},
                                           OutlineCase{"delete",
                                                       editor::kDeleteOption,
                                                       editor::kBoxOption,
                                                       {30, 30},
                                                       {150, 10},
                                                       gui::Outline::kBox,
                                                       {20, 20},
                                                       {60, 50}},
                                           OutlineCase{"move_on_no_area",
                                                       editor::kMoveOption,
                                                       editor::kBoxOption,
                                                       {5, 5},
                                                       {50, 50},
                                                       gui::Outline::kNone,
                                                       {},
                                                       {}},
                                           OutlineCase{"delete_on_no_area",
                                                       editor::kDeleteOption,
                                                       editor::kBoxOption,
                                                       {5, 140},
                                                       {30, 30},
                                                       gui::Outline::kNone,
                                                       {},
                                                       {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the button is held, the label reads the numbers the release then writes: those of the
// line it appends or rewrites, or of the line it removes. Where the release does nothing there
// is no label. An outline whose area will cover no pixel of the picture says so.
struct LabelCase {
  const char* name;
  int mode, shape;
  QPoint press, to;
  int line;  // the line whose numbers the label shows; -1: the new last line, -2: none
  bool coversNothing;
};

// "x, y  w × h" for a box line, "x, y  r radius" for a circle line.
QString NumbersOf(const QString& line) {
  const QString prefix = QStringLiteral("ZonemapGadget_AddArea(#AreaGadget,#AreaID,");
  EXPECT_TRUE(line.startsWith(prefix) && line.endsWith(u')')) << line.toStdString();
  const QStringList n = line.mid(prefix.size()).chopped(1).split(u',');
  if (n.size() == 4) return n[0] + ", " + n[1] + "  " + n[2] + " × " + n[3];
  EXPECT_EQ(n.size(), 6) << line.toStdString();
  return n.size() == 6 ? n[0] + ", " + n[1] + "  r " + n[5] : QString();
}

class DragLabel : public Gestures, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(DragLabel, ReadsTheNumbersTheReleaseWrites) {
  const LabelCase& c = GetParam();
  DrawBoxAndCircle();
  Mode(c.mode);
  Mode(c.shape);
  const QStringList before = Lines();
  Press(c.press.x(), c.press.y());
  drivers::MoveOverPicture(state_, c.to);
  const gui::DragView view = gui::PictureDragViewForTesting(kPictureControl);
  EXPECT_TRUE(view.loupe);
  EXPECT_EQ(view.pointer, c.to);
  EXPECT_EQ(view.outline.coversNothing, c.coversNothing);
  Release(c.to.x(), c.to.y());

  if (c.line == -2) {
    EXPECT_EQ(view.label, QString());
    EXPECT_EQ(Lines(), before);
  } else if (c.mode == editor::kDeleteOption) {
    EXPECT_EQ(view.label, NumbersOf(before[c.line]));
    EXPECT_EQ(Lines().size(), before.size() - 1);
  } else {
    const QStringList after = Lines();
    EXPECT_EQ(view.label, NumbersOf(after[c.line == -1 ? after.size() - 1 : c.line]));
  }
  EXPECT_EQ(gui::PictureDragViewForTesting(kPictureControl), gui::DragView{});
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, DragLabel,
    ::testing::Values(
        LabelCase{
            "box", editor::kCreateOption, editor::kBoxOption, {80, 90}, {130, 140}, -1, false},
        LabelCase{
            "box_up_left", editor::kCreateOption, editor::kBoxOption, {80, 90}, {30, 40}, -1, true},
        LabelCase{"box_zero_width",
                  editor::kCreateOption,
                  editor::kBoxOption,
                  {80, 90},
                  {80, 140},
                  -1,
                  true},
        LabelCase{"box_one_high",
                  editor::kCreateOption,
                  editor::kBoxOption,
                  {80, 90},
                  {130, 91},
                  -1,
                  true},
        LabelCase{
            "circle", editor::kCreateOption, editor::kCircleOption, {80, 90}, {83, 94}, -1, false},
        LabelCase{"circle_zero",
                  editor::kCreateOption,
                  editor::kCircleOption,
                  {80, 90},
                  {80, 90},
                  -1,
                  false},
        LabelCase{
            "move_box", editor::kMoveOption, editor::kBoxOption, {30, 30}, {45, 35}, 0, false},
        LabelCase{"move_box_off_the_picture",
                  editor::kMoveOption,
                  editor::kBoxOption,
                  {30, 30},
                  {-150, 30},
                  0,
                  true},
        LabelCase{"move_circle",
                  editor::kMoveOption,
                  editor::kCircleOption,
                  {121, 101},
                  {101, 91},
                  1,
                  false},
        LabelCase{
            "delete_box", editor::kDeleteOption, editor::kBoxOption, {30, 30}, {150, 10}, 0, false},
        LabelCase{"delete_circle",
                  editor::kDeleteOption,
                  editor::kBoxOption,
                  {121, 101},
                  {121, 101},
                  1,
                  false},
        LabelCase{"move_on_no_area",
                  editor::kMoveOption,
                  editor::kBoxOption,
                  {5, 5},
                  {50, 50},
                  -2,
                  false},
        LabelCase{"delete_on_no_area",
                  editor::kDeleteOption,
                  editor::kBoxOption,
                  {5, 140},
                  {30, 30},
                  -2,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The option buttons changed from the keyboard while the button is held: outline and label
// follow at once, and the release leaves the picture as the highlight pass made it.
TEST_F(Gestures, AnOptionChangedDuringTheDragShowsAtOnce) {
  Mode(editor::kBoxOption);
  Press(80, 90);
  drivers::MoveOverPicture(state_, {130, 140});
  EXPECT_EQ(gui::PictureDragViewForTesting(kPictureControl).label,
            QStringLiteral("80, 90  50 × 50"));
  EXPECT_EQ(gui::PictureDragViewForTesting(kPictureControl).outline.shape, gui::Outline::kBox);

  struct Step {
    int option;
    gui::Outline::Shape shape;
    QString label;
  };
  const std::vector<Step> steps = {
      {editor::kCircleOption, gui::Outline::kCircle, QStringLiteral("80, 90  r 71")},
      {editor::kMoveOption, gui::Outline::kNone, QString()},  // the press selected nothing
      {editor::kCreateOption, gui::Outline::kCircle, QStringLiteral("80, 90  r 71")},
      {editor::kBoxOption, gui::Outline::kBox, QStringLiteral("80, 90  50 × 50")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.option);
    Mode(step.option);
    // A click from the keyboard reports where the cursor is: still over the picture.
    Send(gui::kControlEvent, step.option, 0, Client(130, 140));
    const gui::DragView view = gui::PictureDragViewForTesting(kPictureControl);
    EXPECT_EQ(view.outline.shape, step.shape);
    EXPECT_EQ(view.label, step.label);
    EXPECT_TRUE(view.loupe);
  }

  Release(130, 140);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,80,90,50,50)"});
  QCoreApplication::processEvents();
  const QImage painted = Painted();
  const imaging::Picture* shown = imaging::GetPicture(zonemap::Record(kPictureControl)->image);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(painted.size(), QSize(shown->width, shown->height));
  for (int y = 0; y < shown->height; ++y) {
    for (int x = 0; x < shown->width; ++x)
      ASSERT_EQ(painted.pixel(x, y), shown->row(y)[x] | 0xFF000000u) << x << "," << y;
  }
  EXPECT_EQ(Pixel(81, 91), kBright);
}

// Over a picture that is wholly transparent the checkerboard shows, and an area shows over it.
using TransparentPicture = app_test::EditorTest;

TEST_F(TransparentPicture, AnAreaShowsOverTheCheckerboard) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const QString path = dir_.filePath("clear.png");
  ASSERT_TRUE(image.save(path, "PNG"));
  drivers::ShowPicture(state_, path.toStdString());
  const QImage before = Painted();
  EXPECT_NE(before.pixel(0, 0), before.pixel(4, 0)) << "a checkerboard";

  Drag(0, 0, 8, 8);  // a box covering columns and rows 1 to 7
  QCoreApplication::processEvents();
  const QImage after = Painted();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && y >= 1;
      EXPECT_EQ(after.pixel(x, y) != before.pixel(x, y), inside) << x << "," << y;
    }
  }
}

TEST_F(Gestures, MovesWithoutAGestureChangeNothing) {
  Send(gui::kMouseMove, -1, 0, Client(50, 50));
  EXPECT_EQ(gui::PictureDragViewForTesting(editor::kPictureControl).outline, gui::Outline{});
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_FALSE(state_.dragging);
}

TEST_F(Gestures, TheCursorOverThePictureShowsTheMode) {
  const auto shape = [] { return gui::ControlWidget(editor::kPictureControl)->cursor().shape(); };
  const std::vector<std::pair<int, Qt::CursorShape>> modes = {
      {editor::kMoveOption, Qt::SizeAllCursor},
      {editor::kDeleteOption, Qt::ArrowCursor},
      {editor::kCreateOption, Qt::CrossCursor},
  };
  for (const auto& [option, cursor] : modes) {
    Mode(option);
    Send(gui::kControlEvent, option, 0, gui::ControlWidget(option)->geometry().center());
    EXPECT_EQ(shape(), cursor) << option;
  }
}

// The picture control with no picture, as a load of a file that holds none leaves it: 0 x 0, so
// mouse input where the picture would be starts no gesture, and releases change nothing,
// neither a line nor an area nor the picture. With a picture the same input draws an area.
class GesturesWithoutPicture : public app_test::EditorTest {
 protected:
  // A click and a drag where the picture would be, delivered as the window system delivers
  // them and taken by the event handling as the event loop takes them.
  void MouseInput() {
    gui_test::MouseClick(Client(5, 5));
    gui_test::MousePress(Client(0, 0));
    gui_test::MouseRelease(Client(150, 100));
    drivers::HandlePendingEvents(state_);
  }
};

TEST_F(GesturesWithoutPicture, ReleasesDoNothing) {
  QApplication::setActiveWindow(gui::WindowWidget(editor::kMainWindow));
  const std::string file = WritePicture("grey.bmp");
  ZonemapGadget(editor::kPictureControl, editor::kPictureX, editor::kPictureY, 0, 0,
                file + ".missing", 1, 0);
  const ZonemapControl* record = zonemap::Record(editor::kPictureControl);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->image, 0);
  WritePicture("grey.bmp.missing");
  EXPECT_EQ(gui::ControlWidget(editor::kPictureControl)->size(), QSize(0, 0));
  for (int mode : {editor::kCreateOption, editor::kMoveOption, editor::kDeleteOption}) {
    Mode(mode);
    MouseInput();
    Release(10, 10);
    Release(-301, -11);  // outside the window
  }
  EXPECT_FALSE(state_.dragging);
  EXPECT_TRUE(Areas().empty());
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_EQ(record->image, 0);  // no redraw either, which would show the file now there

  ZonemapGadget_Free(editor::kPictureControl);
  ZonemapGadget(editor::kPictureControl, editor::kPictureX, editor::kPictureY, 0, 0, file, 1, 0);
  Mode(editor::kCreateOption);
  MouseInput();
  EXPECT_EQ(Areas().size(), 2u);  // the click's and the drag's
  EXPECT_EQ(Lines().size(), 2);
}

// A gesture reads the picture file again when it changed since the last one. Another
// program may rewrite, truncate, replace or delete the file at that very moment: the
// gesture still keeps every line with its area and shows one state of the file, or none;
// the next gesture shows the file as it is by then.
struct FileFault {
  const char* name;
  std::function<void(const std::string& path)> arm;  // the change during the gesture's read
  std::optional<QRgb> during, after;                 // the colour shown; nothing: no picture
};

void PrintTo(const FileFault& fault, std::ostream* out) {
  *out << fault.name;
}

const QRgb kFirst = qRgb(10, 20, 30), kSecond = qRgb(100, 60, 20), kThird = qRgb(30, 90, 150);
// Past one read's worth of bytes, so that a change can fall between two reads.
constexpr std::size_t kSecondRead = std::size_t{1} << 20;

std::string BmpBytes(QRgb colour) {
  QImage image(600, 700, QImage::Format_RGB32);  // 1.26 MB
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  file_faults::Rewrite(path + ".new", bytes);
  std::rename((path + ".new").c_str(), path.c_str());
}

class GesturesOnAChangingFile : public app_test::EditorTest,
                                public ::testing::WithParamInterface<FileFault> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    path_ = dir_.filePath("changing.bmp").toStdString();
    file_faults::Rewrite(path_, BmpBytes(kFirst));
    ZonemapGadget(editor::kPictureControl, editor::kPictureX, editor::kPictureY, 0, 0, path_, 1, 0);
    state_.gadgetName = "#AreaGadget";
    Drag(10, 10, 50, 50);
  }
  void TearDown() override {
    file_faults::Clear();
    EditorTest::TearDown();
  }
  void ExpectShown(const std::optional<QRgb>& colour) {
    const ZonemapControl* record = zonemap::Record(editor::kPictureControl);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(gui::ControlWidget(editor::kPictureControl)->size(), QSize(600, 700));
    if (!colour) {
      EXPECT_EQ(record->image, 0);
      return;
    }
    const std::uint32_t plain = *colour & 0xFFFFFFu;
    const auto bright = [](int c) { return std::uint32_t(std::min(c + zonemap::kTintStep, 255)); };
    EXPECT_EQ(Pixel(300, 300), plain);
    for (const ZonemapArea& a : Areas()) {
      EXPECT_EQ(Pixel(a.x + 1, a.y + 1), bright(qRed(*colour)) << 16 |
                                             bright(qGreen(*colour)) << 8 | bright(qBlue(*colour)));
    }
  }
  std::string path_;
};

TEST_P(GesturesOnAChangingFile, KeepsEveryLineWithItsArea) {
  const FileFault& fault = GetParam();
  file_faults::Rewrite(path_, BmpBytes(kSecond));  // so that the next gesture reads the file
  fault.arm(path_);
  Drag(100, 100, 140, 140);
  EXPECT_GT(file_faults::Changes(), 0) << "the file did not change while the gesture read it";
  file_faults::Clear();
  EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,40,40)",
                                  "ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,100,40,40)"}));
  ASSERT_EQ(Areas().size(), 2u);
  ExpectShown(fault.during);

  DeleteAt(20, 20);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(#AreaGadget,#AreaID,100,100,40,40)"});
  ASSERT_EQ(Areas().size(), 1u);
  ExpectShown(fault.after);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, GesturesOnAChangingFile,
    ::testing::Values(FileFault{"rewritten_while_read",
                                [](const std::string& path) {
                                  file_faults::BeforeReadAt(path, kSecondRead, [path] {
                                    file_faults::Rewrite(path, BmpBytes(kThird));
                                  });
                                },
                                kThird, kThird},
                      FileFault{"emptied_after_open",
                                [](const std::string& path) {
                                  file_faults::AfterOpen(
                                      path, [path] { file_faults::Rewrite(path, ""); });
                                },
                                std::nullopt, std::nullopt},
                      FileFault{"replaced_while_read",
                                [](const std::string& path) {
                                  file_faults::BeforeReadAt(path, kSecondRead, [path] {
                                    ReplaceFile(path, BmpBytes(kThird));
                                  });
                                },
                                kSecond, kThird},
                      FileFault{"deleted_while_read",
                                [](const std::string& path) {
                                  file_faults::BeforeReadAt(path, kSecondRead,
                                                            [path] { std::remove(path.c_str()); });
                                },
                                kSecond, std::nullopt},
                      FileFault{"still_being_written",
                                [](const std::string& path) {
                                  file_faults::BeforeReadAt(
                                      path, 0,
                                      [path] {
                                        if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
                                          std::fputc(0, f);
                                          std::fclose(f);
                                        }
                                      },
                                      /*every=*/true);
                                },
                                std::nullopt, kSecond}),
    [](const auto& info) { return std::string(info.param.name); });

// Each area's line is the line written for it, wherever the user's edits in the code editor
// moved it: a move rewrites and a delete removes that line and no other, also after a second
// picture was loaded. Texts are written as lines joined by '|': P and Q are the lines of an
// earlier picture's two areas, X, Y and Z those of the current picture's three, Y' and Z' their
// lines after a move by (1, 2), and "Y<10" and "Y>10" the parts of Y before and from its
// tenth character. Any other piece is a line as the user typed it.
enum class Fixture { kOnePicture, kSecondPicture };
enum class Undo { kNone, kUndone, kRedone };

struct FollowCase {
  const char* name;
  Fixture fixture;
  // The user's edit, in keys; `line` is the index of area Y's line before it.
  std::function<void(QPlainTextEdit* code, int line)> edit;
  Undo undo;
  char area;  // 'X', 'Y' or 'Z'
  bool move;  // otherwise delete
  const char* after;
};

void PrintTo(const FollowCase& c, std::ostream* out) {
  *out << c.name;
}

class LinesFollowTheirAreas : public app_test::EditorTest,
                              public ::testing::WithParamInterface<FollowCase> {
 protected:
  static QString Box(const char* gadget, int x, int y) {
    return QStringLiteral("ZonemapGadget_AddArea(%1,i,%2,%3,10,10)").arg(gadget).arg(x).arg(y);
  }
  // A piece is a line, or several joined by '+'; each part names a line, or its characters
  // before ('<') or from (>) an index, or is text as the user typed it.
  static QString Expand(const QString& pieces) {
    const std::map<QString, QString> lines = {
        {"P", Box("g1", 10, 10)}, {"Q", Box("g1", 30, 30)}, {"X", Box("g", 10, 10)},
        {"Y", Box("g", 30, 30)},  {"Z", Box("g", 50, 50)},  {"X'", Box("g", 11, 12)},
        {"Y'", Box("g", 31, 32)}, {"Z'", Box("g", 51, 52)}, {"Y''", Box("g", 32, 34)}};
    const auto part = [&lines](const QString& text) {
      const qsizetype cut = text.indexOf(QRegularExpression("[<>]"));
      const auto it = lines.find(cut < 0 ? text : text.left(cut));
      if (it == lines.end()) return text;
      if (cut < 0) return it->second;
      const int at = text.mid(cut + 1).toInt();
      return text[cut] == u'<' ? it->second.left(at) : it->second.mid(at);
    };
    QStringList text;
    for (const QString& piece : pieces.split(u'|')) {
      QString line;
      for (const QString& p : piece.split(u'+')) line += part(p);
      text << line;
    }
    return text.join(u'\n');
  }
  void ThreeBoxes() {
    gui::SetControlText(editor::kAreaIdField, "i");
    Drag(10, 10, 20, 20);
    Drag(30, 30, 40, 40);
    Drag(50, 50, 60, 60);
  }
};

// Keys into the code editor: the caret to the start of line `line`, and typing.
void ToLine(QPlainTextEdit* code, int line) {
  QTest::keyClick(code, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < line; ++i) QTest::keyClick(code, Qt::Key_Down);
  QTest::keyClick(code, Qt::Key_Home);
}
void Type(QPlainTextEdit* code, const char* text) {
  QTest::keyClicks(code, text);
}
void Keys(QPlainTextEdit* code, std::initializer_list<Qt::Key> keys,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (Qt::Key key : keys) QTest::keyClick(code, key, modifiers);
}

TEST_P(LinesFollowTheirAreas, AGestureChangesItsAreasLineAlone) {
  const FollowCase& c = GetParam();
  if (c.fixture == Fixture::kSecondPicture) {
    ShowPicture("g1");
    gui::SetControlText(editor::kAreaIdField, "i");
    Drag(10, 10, 20, 20);
    Drag(30, 30, 40, 40);
    drivers::ShowPicture(state_, WritePicture("second.bmp"), "g");
  } else {
    ShowPicture("g");
  }
  ThreeBoxes();
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  const QString before = Text();
  c.edit(code, c.fixture == Fixture::kSecondPicture ? 3 : 1);
  const QString edited = Text();
  if (c.undo != Undo::kNone) {
    int steps = 0;
    while (Text() != before && steps < 10) {
      QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier);
      ++steps;
    }
    ASSERT_EQ(Text(), before) << "the edit did not undo";
    if (c.undo == Undo::kRedone) {
      for (int i = 0; i < steps; ++i)
        QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      ASSERT_EQ(Text(), edited) << "the edit did not redo";
    }
  }
  const int y = c.area == 'X' ? 15 : c.area == 'Y' ? 35 : 55;
  if (c.move) {
    Mode(editor::kMoveOption);
    Drag(y, y, y + 1, y + 2);
  } else {
    DeleteAt(y, y);
  }
  EXPECT_EQ(Text().toStdString(), Expand(c.after).toStdString());
  // The area itself moves or goes in every case.
  ASSERT_EQ(Areas().size(), c.move ? 3u : 2u);
  if (c.move) {
    EXPECT_EQ(Areas()[std::size_t(c.area - 'X')].y, y - 5 + 2);
  }
}

const auto kNoEdit = [](QPlainTextEdit*, int) {};
// "// top" typed before the first line, then Return.
const auto kTypedAtTop = [](QPlainTextEdit* code, int) {
  ToLine(code, 0);
  Type(code, "// top");
  Keys(code, {Qt::Key_Return});
};
// Return at the start of Y's line, then "// mid" on the new empty line above it.
const auto kTypedAboveY = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_Return, Qt::Key_Up});
  Type(code, "// mid");
};
const auto kTypedAtEnd = [](QPlainTextEdit* code, int) {
  QTest::keyClick(code, Qt::Key_End, Qt::ControlModifier);
  Keys(code, {Qt::Key_Return});
  Type(code, "// end");
};
// The two lines before the current picture's, selected with their line breaks and deleted.
const auto kEarlierDeleted = [](QPlainTextEdit* code, int) {
  ToLine(code, 0);
  Keys(code, {Qt::Key_Down, Qt::Key_Down}, Qt::ShiftModifier);
  Keys(code, {Qt::Key_Delete});
};
const auto kYEdited = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  for (int i = 0; i < 10; ++i) QTest::keyClick(code, Qt::Key_Right);
  Type(code, "ab");
  Keys(code, {Qt::Key_Backspace});
};
const auto kYDeleted = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_Down}, Qt::ShiftModifier);
  Keys(code, {Qt::Key_Delete});
};
const auto kYBroken = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  for (int i = 0; i < 10; ++i) QTest::keyClick(code, Qt::Key_Right);
  Keys(code, {Qt::Key_Return});
};
const auto kYBrokenAtStart = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_Return});
};
// Backspace at the start of Y's line joins it to X's.
const auto kYJoined = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_Backspace});
};
// The creation of Z taken back, and brought back.
const auto kZUndone = [](QPlainTextEdit* code, int) {
  QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier);
};
const auto kZRedone = [](QPlainTextEdit* code, int) {
  QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
};

enum class At { kStart, kInside, kEnd };
// The caret to line `line`: to its start, after its tenth character, or to its end.
void ToPlace(QPlainTextEdit* code, int line, At at) {
  ToLine(code, line);
  if (at == At::kInside) {
    for (int i = 0; i < 10; ++i) QTest::keyClick(code, Qt::Key_Right);
  } else if (at == At::kEnd) {
    QTest::keyClick(code, Qt::Key_End);
  }
}
// Edits at a place in the line `offset` lines after Y's.
auto TypedAt(int offset, At at) {
  return [=](QPlainTextEdit* code, int line) {
    ToPlace(code, line + offset, at);
    Type(code, "ab");
  };
}
// A dead key and a letter, as an input method or the compose table delivers them: "^" shown
// while it waits, then "\u00ea".
auto ComposedAt(int offset, At at) {
  return [=](QPlainTextEdit* code, int line) {
    ToPlace(code, line + offset, at);
    text_edits::Compose(code, "^", "");
    text_edits::Compose(code, "", "\u00ea");
  };
}
// The "^" still waiting for its letter when the gesture comes.
const auto kPreeditAtYsEnd = [](QPlainTextEdit* code, int line) {
  ToPlace(code, line, At::kEnd);
  text_edits::Compose(code, "^", "");
};
auto PastedAt(int offset, At at) {
  return [=](QPlainTextEdit* code, int line) {
    ToPlace(code, line + offset, at);
    text_edits::Paste(code, "p1\np2");
  };
}
// "; // y" at the end of Y's line.
const auto kSemicolonAfterY = [](QPlainTextEdit* code, int line) {
  ToPlace(code, line, At::kEnd);
  Type(code, "; // y");
};
// Typed where the caret stands after the last create.
const auto kTypedAfterCreate = [](QPlainTextEdit* code, int) { Type(code, " // z"); };
// The creations of Y and Z taken back, and brought back.
const auto kTwoRedone = [](QPlainTextEdit* code, int) {
  Keys(code, {Qt::Key_Z, Qt::Key_Z}, Qt::ControlModifier);
  Keys(code, {Qt::Key_Y, Qt::Key_Y}, Qt::ControlModifier);
};
// The "^" waiting at the end of the earlier picture's first line.
const auto kPreeditInP = [](QPlainTextEdit* code, int) {
  ToPlace(code, 0, At::kEnd);
  text_edits::Compose(code, "^", "");
};
const auto kYBrokenAtEnd = [](QPlainTextEdit* code, int line) {
  ToPlace(code, line, At::kEnd);
  Keys(code, {Qt::Key_Return});
};
// Y's text selected (not its line break) and typed over, or deleted and then typed.
const auto kYTypedOver = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_End}, Qt::ShiftModifier);
  Type(code, "q");
};
const auto kYDeletedThenTyped = [](QPlainTextEdit* code, int line) {
  ToLine(code, line);
  Keys(code, {Qt::Key_End}, Qt::ShiftModifier);
  Keys(code, {Qt::Key_Delete});
  Type(code, "q");
};
// A drag and drop from `from` to `to` (columns and lines) to `at`.
void Drop(QPlainTextEdit* code, QPoint from, QPoint to, QPoint at) {
  const auto position = [code](QPoint p) {
    return code->document()->findBlockByNumber(p.y()).position() + p.x();
  };
  text_edits::Drop(code, position(from), position(to), position(at));
}
// "Zonemap" from the start of X's line into Z's line, after its tenth character.
const auto kWordDroppedIntoZ = [](QPlainTextEdit* code, int line) {
  Drop(code, {0, line - 1}, {7, line - 1}, {10, line + 1});
};
// The numbers at the end of X's line to the start of Y's, longer than what lay between.
const auto kTailDroppedOntoY = [](QPlainTextEdit* code, int line) {
  Drop(code, {26, line - 1}, {38, line - 1}, {0, line});
};

constexpr Fixture kOne = Fixture::kOnePicture, kTwo = Fixture::kSecondPicture;
constexpr Undo kAsIs = Undo::kNone, kUndone = Undo::kUndone, kRedone = Undo::kRedone;

INSTANTIATE_TEST_SUITE_P(
    Gestures, LinesFollowTheirAreas,
    ::testing::Values(
        FollowCase{"no_edit_move", kOne, kNoEdit, kAsIs, 'Y', true, "X|Y'|Z"},
        FollowCase{"no_edit_delete", kOne, kNoEdit, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"second_no_edit_move", kTwo, kNoEdit, kAsIs, 'Y', true, "P|Q|X|Y'|Z"},
        FollowCase{"second_no_edit_delete", kTwo, kNoEdit, kAsIs, 'Y', false, "P|Q|X|Z"},

        FollowCase{"top_move", kOne, kTypedAtTop, kAsIs, 'Y', true, "// top|X|Y'|Z"},
        FollowCase{"top_delete", kOne, kTypedAtTop, kAsIs, 'Y', false, "// top|X|Z"},
        FollowCase{"second_top_move", kTwo, kTypedAtTop, kAsIs, 'Y', true, "// top|P|Q|X|Y'|Z"},
        FollowCase{"second_top_delete", kTwo, kTypedAtTop, kAsIs, 'Z', false, "// top|P|Q|X|Y"},
        FollowCase{"top_undone_move", kOne, kTypedAtTop, kUndone, 'Y', true, "X|Y'|Z"},
        FollowCase{"top_redone_delete", kOne, kTypedAtTop, kRedone, 'Y', false, "// top|X|Z"},

        FollowCase{"middle_move", kOne, kTypedAboveY, kAsIs, 'Y', true, "X|// mid|Y'|Z"},
        FollowCase{"middle_delete", kOne, kTypedAboveY, kAsIs, 'Y', false, "X|// mid|Z"},
        FollowCase{"second_middle_move", kTwo, kTypedAboveY, kAsIs, 'Z', true, "P|Q|X|// mid|Y|Z'"},
        FollowCase{"middle_undone_delete", kOne, kTypedAboveY, kUndone, 'Y', false, "X|Z"},
        FollowCase{"middle_redone_move", kOne, kTypedAboveY, kRedone, 'Y', true, "X|// mid|Y'|Z"},

        FollowCase{"end_move", kOne, kTypedAtEnd, kAsIs, 'Z', true, "X|Y|Z'|// end"},
        FollowCase{"end_delete", kOne, kTypedAtEnd, kAsIs, 'Z', false, "X|Y|// end"},
        FollowCase{"second_end_delete", kTwo, kTypedAtEnd, kAsIs, 'Y', false, "P|Q|X|Z|// end"},
        FollowCase{"end_undone_move", kOne, kTypedAtEnd, kUndone, 'Z', true, "X|Y|Z'"},
        FollowCase{"end_redone_delete", kOne, kTypedAtEnd, kRedone, 'Z', false, "X|Y|// end"},

        FollowCase{"earlier_deleted_move", kTwo, kEarlierDeleted, kAsIs, 'Y', true, "X|Y'|Z"},
        FollowCase{"earlier_deleted_delete", kTwo, kEarlierDeleted, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"earlier_deleted_undone_move", kTwo, kEarlierDeleted, kUndone, 'Y', true,
                   "P|Q|X|Y'|Z"},
        FollowCase{"earlier_deleted_redone_delete", kTwo, kEarlierDeleted, kRedone, 'Z', false,
                   "X|Y"},

        // An edit inside the area's line: a move writes the whole line anew.
        FollowCase{"own_edited_move", kOne, kYEdited, kAsIs, 'Y', true, "X|Y'|Z"},
        FollowCase{"own_edited_delete", kOne, kYEdited, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"second_own_edited_move", kTwo, kYEdited, kAsIs, 'Y', true, "P|Q|X|Y'|Z"},
        FollowCase{"own_edited_undone_move", kOne, kYEdited, kUndone, 'Y', true, "X|Y'|Z"},
        FollowCase{"own_edited_redone_delete", kOne, kYEdited, kRedone, 'Y', false, "X|Z"},

        // The area's line deleted: the area still moves or goes, and no text changes; brought
        // back by undo, the line is the area's again.
        FollowCase{"own_deleted_move", kOne, kYDeleted, kAsIs, 'Y', true, "X|Z"},
        FollowCase{"own_deleted_delete", kOne, kYDeleted, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"second_own_deleted_move", kTwo, kYDeleted, kAsIs, 'Y', true, "P|Q|X|Z"},
        FollowCase{"own_deleted_undone_move", kOne, kYDeleted, kUndone, 'Y', true, "X|Y'|Z"},
        FollowCase{"own_deleted_undone_delete", kOne, kYDeleted, kUndone, 'Y', false, "X|Z"},
        FollowCase{"own_deleted_redone_move", kOne, kYDeleted, kRedone, 'Y', true, "X|Z"},
        FollowCase{"own_deleted_other_moves", kOne, kYDeleted, kAsIs, 'Z', true, "X|Z'"},
        // Joined to the line before.
        FollowCase{"own_joined_move", kOne, kYJoined, kAsIs, 'Y', true, "X+Y|Z"},
        FollowCase{"own_joined_delete", kOne, kYJoined, kAsIs, 'Y', false, "X+Y|Z"},
        // The creation undone: the area keeps no line; redone, the line is its own again.
        FollowCase{"creation_undone_move", kOne, kZUndone, kAsIs, 'Z', true, "X|Y"},
        FollowCase{"creation_undone_delete", kOne, kZUndone, kAsIs, 'Z', false, "X|Y"},
        FollowCase{"creation_redone_move", kOne, kZRedone, kAsIs, 'Z', true, "X|Y|Z'"},
        FollowCase{"creation_redone_delete", kOne, kZRedone, kAsIs, 'Z', false, "X|Y"},

        // A line break inside the area's line: the part with the line's first character
        // stays the area's line.
        FollowCase{"broken_move", kOne, kYBroken, kAsIs, 'Y', true, "X|Y'|Y>10|Z"},
        FollowCase{"broken_delete", kOne, kYBroken, kAsIs, 'Y', false, "X|Y>10|Z"},
        FollowCase{"second_broken_delete", kTwo, kYBroken, kAsIs, 'Y', false, "P|Q|X|Y>10|Z"},
        FollowCase{"broken_undone_move", kOne, kYBroken, kUndone, 'Y', true, "X|Y'|Z"},
        FollowCase{"broken_redone_delete", kOne, kYBroken, kRedone, 'Y', false, "X|Y>10|Z"},
        FollowCase{"broken_at_start_move", kOne, kYBrokenAtStart, kAsIs, 'Y', true, "X||Y'|Z"},
        FollowCase{"broken_at_start_delete", kOne, kYBrokenAtStart, kAsIs, 'Y', false, "X||Z"},
        FollowCase{"broken_at_end_move", kOne, kYBrokenAtEnd, kAsIs, 'Y', true, "X|Y'||Z"},
        FollowCase{"broken_at_end_delete", kOne, kYBrokenAtEnd, kAsIs, 'Y', false, "X||Z"},

        // Keys typed at the start, inside and at the end of the area's line or of a line of
        // the user's: a move writes the area's own characters anew, from the first to the
        // last, and keeps what stands before and after them.
        FollowCase{"typed_at_start_move", kOne, TypedAt(0, At::kStart), kAsIs, 'Y', true,
                   "X|ab+Y'|Z"},
        FollowCase{"typed_at_start_delete", kOne, TypedAt(0, At::kStart), kAsIs, 'Y', false, "X|Z"},
        FollowCase{"typed_inside_move", kOne, TypedAt(0, At::kInside), kAsIs, 'Y', true, "X|Y'|Z"},
        FollowCase{"typed_at_end_move", kOne, TypedAt(0, At::kEnd), kAsIs, 'Y', true, "X|Y'+ab|Z"},
        FollowCase{"typed_at_end_delete", kOne, TypedAt(0, At::kEnd), kAsIs, 'Y', false, "X|Z"},
        FollowCase{"typed_at_end_of_the_line_before_move", kOne, TypedAt(-1, At::kEnd), kAsIs, 'Y',
                   true, "X+ab|Y'|Z"},
        FollowCase{"user_line_start_move", kTwo, TypedAt(-2, At::kStart), kAsIs, 'Y', true,
                   "P|ab+Q|X|Y'|Z"},
        FollowCase{"user_line_inside_delete", kTwo, TypedAt(-2, At::kInside), kAsIs, 'Y', false,
                   "P|Q<10+ab+Q>10|X|Z"},
        FollowCase{"user_line_end_move", kTwo, TypedAt(-2, At::kEnd), kAsIs, 'Y', true,
                   "P|Q+ab|X|Y'|Z"},

        // A character composed by a dead key or an input method.
        FollowCase{"composed_at_start_move", kOne, ComposedAt(0, At::kStart), kAsIs, 'Y', true,
                   "X|\u00ea+Y'|Z"},
        FollowCase{"composed_inside_delete", kOne, ComposedAt(0, At::kInside), kAsIs, 'Y', false,
                   "X|Z"},
        FollowCase{"composed_at_end_move", kOne, ComposedAt(0, At::kEnd), kAsIs, 'Y', true,
                   "X|Y'+\u00ea|Z"},
        FollowCase{"composed_at_end_delete", kOne, ComposedAt(0, At::kEnd), kAsIs, 'Y', false,
                   "X|Z"},
        FollowCase{"composed_at_end_undone_move", kOne, ComposedAt(0, At::kEnd), kUndone, 'Y', true,
                   "X|Y'|Z"},
        FollowCase{"composed_at_end_other_moves", kOne, ComposedAt(0, At::kEnd), kAsIs, 'Z', true,
                   "X|Y+\u00ea|Z'"},
        FollowCase{"composed_in_user_line_move", kTwo, ComposedAt(-2, At::kEnd), kAsIs, 'Y', true,
                   "P|Q+\u00ea|X|Y'|Z"},
        // A composition still open is finished where it was begun before the line is written.
        FollowCase{"preedit_waiting_move", kOne, kPreeditAtYsEnd, kAsIs, 'Y', true, "X|Y'+^|Z"},
        FollowCase{"preedit_waiting_delete", kOne, kPreeditAtYsEnd, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"preedit_waiting_other_moves", kOne, kPreeditAtYsEnd, kAsIs, 'Z', true,
                   "X|Y+^|Z'"},
        FollowCase{"preedit_waiting_in_a_user_line_move", kTwo, kPreeditInP, kAsIs, 'Y', true,
                   "P+^|Q|X|Y'|Z"},

        // Several lines pasted: into the area's line, and after the line before it.
        FollowCase{"pasted_inside_move", kOne, PastedAt(0, At::kInside), kAsIs, 'Y', true,
                   "X|Y'+p1|p2+Y>10|Z"},
        FollowCase{"pasted_inside_delete", kOne, PastedAt(0, At::kInside), kAsIs, 'Y', false,
                   "X|p2+Y>10|Z"},
        FollowCase{"pasted_before_move", kOne, PastedAt(-1, At::kEnd), kAsIs, 'Y', true,
                   "X+p1|p2|Y'|Z"},

        // Text dragged with the mouse from one line to another: the lines between, and the
        // two lines themselves, keep their areas.
        FollowCase{"dropped_between_move", kOne, kWordDroppedIntoZ, kAsIs, 'Y', true,
                   "X>7|Y'|Z<10+Zonemap+Z>10"},
        FollowCase{"dropped_from_move", kOne, kWordDroppedIntoZ, kAsIs, 'X', true,
                   "X'|Y|Z<10+Zonemap+Z>10"},
        FollowCase{"dropped_into_move", kOne, kWordDroppedIntoZ, kAsIs, 'Z', true, "X>7|Y|Z'"},
        FollowCase{"dropped_into_delete", kOne, kWordDroppedIntoZ, kAsIs, 'Z', false, "X>7|Y"},
        FollowCase{"dropped_undone_move", kOne, kWordDroppedIntoZ, kUndone, 'Z', true, "X|Y|Z'"},
        FollowCase{"long_drop_from_move", kOne, kTailDroppedOntoY, kAsIs, 'X', true, "X'|X>26+Y|Z"},
        FollowCase{"long_drop_into_move", kOne, kTailDroppedOntoY, kAsIs, 'Y', true,
                   "X<26|X>26+Y'|Z"},

        // The whole text of the line typed over, or deleted and then typed: the same text,
        // and the same outcome, the line is the user's.
        FollowCase{"typed_over_move", kOne, kYTypedOver, kAsIs, 'Y', true, "X|q|Z"},
        FollowCase{"typed_over_delete", kOne, kYTypedOver, kAsIs, 'Y', false, "X|q|Z"},
        FollowCase{"deleted_then_typed_move", kOne, kYDeletedThenTyped, kAsIs, 'Y', true, "X|q|Z"},
        FollowCase{"deleted_then_typed_delete", kOne, kYDeletedThenTyped, kAsIs, 'Y', false,
                   "X|q|Z"},
        // "; // y" typed after the area's line, as anyone pasting the lines into C does: a
        // move keeps it, a delete takes it with the line.
        FollowCase{"semicolon_move", kOne, kSemicolonAfterY, kAsIs, 'Y', true, "X|Y'+; // y|Z"},
        FollowCase{"semicolon_delete", kOne, kSemicolonAfterY, kAsIs, 'Y', false, "X|Z"},
        FollowCase{"semicolon_undone_move", kOne, kSemicolonAfterY, kUndone, 'Y', true, "X|Y'|Z"},
        // A comment typed right after a create, where the caret stands.
        FollowCase{"typed_after_create_move", kOne, kTypedAfterCreate, kAsIs, 'Z', true,
                   "X|Y|Z'+ // z"},
        FollowCase{"typed_after_create_delete", kOne, kTypedAfterCreate, kAsIs, 'Z', false, "X|Y"},
        // Two creations undone and redone: both lines are their areas' again.
        FollowCase{"two_creations_redone_move_y", kOne, kTwoRedone, kAsIs, 'Y', true, "X|Y'|Z"},
        FollowCase{"two_creations_redone_move_z", kOne, kTwoRedone, kAsIs, 'Z', true, "X|Y|Z'"},
        // Two areas' lines joined: the joined line is neither's.
        FollowCase{"joined_other_moves", kOne, kYJoined, kAsIs, 'X', true, "X+Y|Z"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every program edit is one undo step of its own, and so is each run of the user's typing
// before or after it: the steps come back one by one, and go forward again the same way.
TEST_F(Gestures, EachProgramEditIsOneUndoStep) {
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  const auto typeAtEnd = [code](const char* text) {
    QTest::keyClick(code, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(code, text);
  };
  const QString x = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,10,10)";
  const QString y = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,30,30,10,10)";
  const QString moved = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,11,12,10,10)";
  Drag(10, 10, 20, 20);
  typeAtEnd("abc");
  Drag(30, 30, 40, 40);
  typeAtEnd("def");
  Mode(editor::kMoveOption);
  Drag(15, 15, 16, 17);
  typeAtEnd("gh");
  DeleteAt(35, 35);
  const QStringList history = {
      moved + "abc",                  // the delete
      moved + "abc\n" + y + "defgh",  // the typing "gh"
      moved + "abc\n" + y + "def",    // the move, which keeps the typed "abc"
      x + "abc\n" + y + "def",        // the typing "def"
      x + "abc\n" + y,                // the second box
      x + "abc",                      // the typing "abc"
      x,                              // the first box
      "",
  };
  for (qsizetype i = 1; i < history.size(); ++i) {
    QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), history[i]) << "undo " << i;
  }
  EXPECT_FALSE(code->document()->isUndoAvailable());
  for (qsizetype i = history.size() - 2; i >= 0; --i) {
    QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), history[i]) << "redo to " << i;
  }
}

// A move taken back in the code editor takes back who wrote the line with it: the line is
// still the area's, and the next move rewrites it, also after a redo, and also when the move
// only put the same digits in another order (12 to 21).
TEST_F(Gestures, AMoveUndoneInTheEditorKeepsTheLine) {
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  const auto box = [](int x, int y) {
    return QStringLiteral("ZonemapGadget_AddArea(#AreaGadget,#AreaID,%1,%2,10,10)").arg(x).arg(y);
  };
  for (const bool redo : {false, true}) {
    for (const int by : {1, 9}) {
      SCOPED_TRACE(
          QStringLiteral("%1 by %2").arg(redo ? "redone" : "undone").arg(by).toStdString());
      ShowPicture();
      Mode(editor::kCreateOption);
      Drag(10, 10, 20, 20);
      Drag(12, 40, 22, 50);
      Mode(editor::kMoveOption);
      Drag(15, 45, 15 + by, 45 + by);
      QTest::keyClick(code, Qt::Key_Z, Qt::ControlModifier);
      ASSERT_EQ(Lines().mid(Lines().size() - 2), QStringList({box(10, 10), box(12, 40)}));
      if (redo) QTest::keyClick(code, Qt::Key_Y, Qt::ControlModifier);
      Drag(15 + by, 45 + by, 16 + by, 47 + by);
      EXPECT_EQ(Lines().mid(Lines().size() - 2), QStringList({box(10, 10), box(13 + by, 42 + by)}));
    }
  }
}

// A composition still open when a box is drawn is finished where it was begun, as the
// user's text: it neither lands in the new line nor goes with that line's next rewrite.
TEST_F(Gestures, ACompositionOpenDuringACreateStaysWhereItWasBegun) {
  QPlainTextEdit* code = gui::CodeEditorWidget(editor::kCodeEditor);
  const QString x = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,10,10,10)";
  Drag(10, 10, 20, 20);
  text_edits::Compose(code, "^", "");
  Drag(30, 30, 40, 40);
  EXPECT_EQ(Text(), x + "^\nZonemapGadget_AddArea(#AreaGadget,#AreaID,30,30,10,10)");
  QTest::keyClicks(code, ";");
  Mode(editor::kMoveOption);
  Drag(35, 35, 36, 36);
  EXPECT_EQ(Text(), x + "^\nZonemapGadget_AddArea(#AreaGadget,#AreaID,31,31,10,10);");
}

// Whatever the area ID and the gadget name hold, a line stays one line: the fields keep a
// pasted text up to a line or paragraph separator, and a character that the editor would
// turn into a break is written as U+FFFD.
TEST_F(Gestures, LinesStayOneLineWhateverTheTextsHold) {
  QWidget* field = gui::ControlWidget(kAreaIdField);
  for (const char16_t c : {u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
    SCOPED_TRACE(int(c));
    drivers::ShowPicture(state_, WritePicture("grey.bmp"), QString("G") + QChar(c) + "H");
    QApplication::clipboard()->setText(QString("A") + QChar(c) + "B");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const QString id = c == u'\u2028' || c == u'\u2029' ? "A" : "A\uFFFDB";
    Mode(editor::kCreateOption);
    Drag(10, 10, 20, 20);
    EXPECT_EQ(Lines().last(), "ZonemapGadget_AddArea(G\uFFFDH," + id + ",10,10,10,10)");
    const qsizetype lines = Lines().size();
    Mode(editor::kMoveOption);
    Drag(15, 15, 16, 17);
    EXPECT_EQ(Lines().size(), lines);
    EXPECT_EQ(Lines().last(), "ZonemapGadget_AddArea(G\uFFFDH," + id + ",11,12,10,10)");
    Mode(editor::kDeleteOption);
    Drag(15, 15, 15, 15);
    EXPECT_EQ(Lines().size(), lines - 1);
  }
}

}  // namespace

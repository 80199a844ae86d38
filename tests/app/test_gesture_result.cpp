// What a release will do, as a pure calculation of the press, the release point, the options
// and the selected area, with the drag label's numbers beside the code line's: no widgets.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "app/code_lines.h"
#include "app/gesture_result.h"

namespace {

using editor::GestureOptions;
using editor::GestureResult;

// The ends of the 32-bit range. They feed the wrap-around move case and the check that the numbers
// come through unchanged at the extremes.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Spans x 10 to 40 and y 20 to 60, so the press at (20, 30) used by the cases that select it falls
// inside. Its radius of 10 must never show up in an expected line or label, because a box writes
// only position, width and height.
const ZonemapArea kBox{.gadget = 18,
                       .id = 19,
                       .x = 10,
                       .y = 20,
                       .height = 40,
                       .width = 30,
                       .type = kZonemapBox,
                       .radius = 10};
// Height and width are left out and so stay zero; a circle's line writes 0,0 in their place in any
// case.
const ZonemapArea kCircle{
    .gadget = 18, .id = 19, .x = 100, .y = 50, .type = kZonemapCircle, .radius = 5};
// The left edge sits on the largest 32-bit number, so a move of one pixel to the right has to
// wrap: the expected x is -2147483648.
const ZonemapArea kFarRight{.gadget = 18,
                            .id = 19,
                            .x = kMax,
                            .y = 0,
                            .height = 4,
                            .width = 4,
                            .type = kZonemapBox,
                            .radius = 10};

// One row of the table: the inputs of a gesture and what must come out. A row that expects a
// delete must also set the selected area, because the test dereferences it.
struct ResultCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  GestureOptions::Mode mode;
  GestureOptions::Shape shape;
  QPoint press, release;
  // Left empty, it reaches the calculation as a null pointer, meaning that no area is selected.
  std::optional<ZonemapArea> selected;
  GestureResult::Kind kind;
  // The line's text from the gadget name "g" and the area ID "i", and the label, where the
  // release makes or moves an area.
  const char* line;
  // A box reads "x, y  width × height" and a circle "x, y  r radius", with two spaces after the
  // position. Rows for a delete or for nothing leave line and label empty, since the test returns
  // before reading them.
  const char* label;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResultCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ResultCase& c, std::ostream* out) {
  *out << c.name;
}

class Result : public ::testing::TestWithParam<ResultCase> {};

TEST_P(Result, OfThePressThePointTheOptionsAndTheSelection) {
  const ResultCase& c = GetParam();
  const GestureResult result = editor::Gesture_Result(c.press, c.release, {c.mode, c.shape},
                                                      c.selected ? &*c.selected : nullptr);
  // Stops the test on a mismatch, since the checks below depend on which kind came out.
  ASSERT_EQ(result.kind, c.kind);
  if (c.kind == GestureResult::kNothing) return;
  // The line can't reveal a wrong gadget or id, because CodeLine_Build writes the "g" and "i"
  // passed to it and not the area's own, so both are checked here. Most create rows select
  // nothing, so there the calculation itself has to supply 18 and 19.
  EXPECT_EQ(result.area.gadget, 18);
  EXPECT_EQ(result.area.id, 19);
  // A delete hands back the selected area as it was. Its row releases at (90, 90), far from the
  // press at (20, 30), to show that the drag does not shift the area.
  if (c.kind == GestureResult::kDelete) {
    EXPECT_EQ(editor::CodeLine_Build("g", "i", result.area),
              editor::CodeLine_Build("g", "i", *c.selected));
    return;
  }
  EXPECT_EQ(editor::CodeLine_Build("g", "i", result.area), c.line);
  // The label holds "×", which takes more than one byte in UTF-8, so the expected text is decoded
  // explicitly.
  EXPECT_EQ(editor::Gesture_Numbers(result.area), QString::fromUtf8(c.label));
}

// Short names for the modes only. GestureResult has enumerators of the same names, which the table
// writes out in full to keep the outcome apart from the mode.
constexpr auto kCreate = GestureOptions::kCreate, kMove = GestureOptions::kMove,
               kDelete = GestureOptions::kDelete;
// The suffix keeps these shapes apart from the areas kBox and kCircle above.
constexpr auto kBoxShape = GestureOptions::kBox, kCircleShape = GestureOptions::kCircle;

// A box takes release minus press as its size, sign kept: (10, 20) to (40, 60) gives 30 by 40, and
// the reverse drag -30 by -40. A circle's radius is the distance rounded to the nearest whole
// number: offsets (1, 1) give 1.41 and so 1, (2, 3) give 3.61 and so 4. A move adds the drag to
// the area's position: (20, 30) to (35, 35) is (15, 5), which takes the box from (10, 20) to (25,
// 25).
INSTANTIATE_TEST_SUITE_P(
    Gestures, Result,
    ::testing::Values(
        ResultCase{"box",
                   kCreate,
                   kBoxShape,
                   {10, 20},
                   {40, 60},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,10,20,30,40)",
                   "10, 20  30 × 40"},
        ResultCase{"box_dragged_up_and_left",
                   kCreate,
                   kBoxShape,
                   {40, 60},
                   {10, 20},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,40,60,-30,-40)",
                   "40, 60  -30 × -40"},
        ResultCase{"box_of_nothing",
                   kCreate,
                   kBoxShape,
                   {5, 5},
                   {5, 5},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,5,5,0,0)",
                   "5, 5  0 × 0"},
        ResultCase{"box_to_outside_the_window",
                   kCreate,
                   kBoxShape,
                   {10, 20},
                   {-301, -11},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,10,20,-311,-31)",
                   "10, 20  -311 × -31"},
        ResultCase{"circle",
                   kCreate,
                   kCircleShape,
                   {100, 50},
                   {103, 54},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,100,50,0,0,1,5)",
                   "100, 50  r 5"},
        ResultCase{"circle_rounded_down",
                   kCreate,
                   kCircleShape,
                   {100, 50},
                   {101, 51},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,100,50,0,0,1,1)",
                   "100, 50  r 1"},
        ResultCase{"circle_rounded_up",
                   kCreate,
                   kCircleShape,
                   {100, 50},
                   {102, 53},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,100,50,0,0,1,4)",
                   "100, 50  r 4"},
        ResultCase{"circle_of_nothing",
                   kCreate,
                   kCircleShape,
                   {7, 8},
                   {7, 8},
                   {},
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,7,8,0,0,1,0)",
                   "7, 8  r 0"},
        // A press on an area in create mode still creates.
        ResultCase{"create_over_an_area",
                   kCreate,
                   kBoxShape,
                   {20, 30},
                   {21, 32},
                   kBox,
                   GestureResult::kCreate,
                   "ZonemapGadget_AddArea(g,i,20,30,1,2)",
                   "20, 30  1 × 2"},
        ResultCase{"move_box",
                   kMove,
                   kBoxShape,
                   {20, 30},
                   {35, 35},
                   kBox,
                   GestureResult::kMove,
                   "ZonemapGadget_AddArea(g,i,25,25,30,40)",
                   "25, 25  30 × 40"},
        ResultCase{"move_in_place",
                   kMove,
                   kBoxShape,
                   {20, 30},
                   {20, 30},
                   kBox,
                   GestureResult::kMove,
                   "ZonemapGadget_AddArea(g,i,10,20,30,40)",
                   "10, 20  30 × 40"},
        // The shape option plays no part in moving.
        ResultCase{"move_circle_with_box_checked",
                   kMove,
                   kBoxShape,
                   {100, 50},
                   {90, 70},
                   kCircle,
                   GestureResult::kMove,
                   "ZonemapGadget_AddArea(g,i,90,70,0,0,1,5)",
                   "90, 70  r 5"},
        ResultCase{"move_off_the_picture",
                   kMove,
                   kCircleShape,
                   {20, 30},
                   {-301, -11},
                   kBox,
                   GestureResult::kMove,
                   "ZonemapGadget_AddArea(g,i,-311,-21,30,40)",
                   "-311, -21  30 × 40"},
        ResultCase{"move_past_the_largest_number",
                   kMove,
                   kBoxShape,
                   {1, 1},
                   {2, 1},
                   kFarRight,
                   GestureResult::kMove,
                   "ZonemapGadget_AddArea(g,i,-2147483648,0,4,4)",
                   "-2147483648, 0  4 × 4"},
        ResultCase{"move_without_an_area",
                   kMove,
                   kBoxShape,
                   {20, 30},
                   {35, 35},
                   {},
                   GestureResult::kNothing,
                   "",
                   ""},
        ResultCase{
            "delete", kDelete, kBoxShape, {20, 30}, {90, 90}, kBox, GestureResult::kDelete, "", ""},
        ResultCase{"delete_without_an_area",
                   kDelete,
                   kCircleShape,
                   {20, 30},
                   {20, 30},
                   {},
                   GestureResult::kNothing,
                   "",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The line and the label take their numbers from one place, also at the extremes.
TEST(GestureNumbers, AreTheLinesNumbers) {
  const ZonemapArea box{.x = kMin, .y = kMax, .height = kMin, .width = 0, .type = kZonemapBox};
  // The order is x, y, width, height, although the area declares height before width. The extra
  // parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(editor::CodeLine_Numbers(box), (editor::CodeLineNumbers{kMin, kMax, 0, kMin}));
  EXPECT_EQ(editor::Gesture_Numbers(box), "-2147483648, 2147483647  0 × -2147483648");
  // A type that is neither box nor circle is treated as a circle: width 3 and height 4 are written
  // as zeros, and the fifth number is 1, not the type's 7.
  const ZonemapArea odd{.x = 1, .y = 2, .height = 4, .width = 3, .type = 7, .radius = 6};
  EXPECT_EQ(editor::CodeLine_Numbers(odd), (editor::CodeLineNumbers{1, 2, 0, 0, 1, 6}));
  EXPECT_EQ(editor::Gesture_Numbers(odd), "1, 2  r 6");
}

}  // namespace

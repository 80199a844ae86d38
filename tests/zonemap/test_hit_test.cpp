// The hit test, through the control's procedures.
#include "tests/zonemap/zonemap_test.h"

namespace {

using zonemap_test::kGadget;
using zonemap_test::kId;

class HitTest : public zonemap_test::ZonemapTest {
 protected:
  void SetUp() override {
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, zonemap_test::WritePicture(dir_, "grey.bmp", 40, 30),
                  1, 0);
  }
};

TEST_F(HitTest, TakesTheFirstContainingAreaInListOrder) {
  // A box around (10, 10), and a circle around it too.
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 20, 20, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_AddArea(kGadget, kId, 10, 10, 0, 0, kZonemapCircle, 5);
  ZonemapHit hit = ZonemapGadget_AreaAt(kGadget, kId, 10, 10);
  EXPECT_EQ(hit.index, 0);
  EXPECT_EQ(hit.area, &zonemap::Areas().front());
  hit = ZonemapGadget_AreaAt(kGadget, kId, 10, 15);  // inside both
  EXPECT_EQ(hit.index, 0);
  hit = ZonemapGadget_AreaAt(kGadget, kId, 10, 0);  // on the box's top edge: not in the box
  EXPECT_EQ(hit.index, -1);
  hit = ZonemapGadget_AreaAt(kGadget, kId, 10, 20);  // on the bottom edge, but not in the circle
  EXPECT_EQ(hit.index, -1);

  ZonemapGadget_DeleteArea(&zonemap::Areas().front());
  hit = ZonemapGadget_AreaAt(kGadget, kId, 10, 10);
  EXPECT_EQ(hit.index, 0);
  EXPECT_EQ(hit.area->type, kZonemapCircle);
  // A miss after a hit reports no area, and any id is the same.
  hit = ZonemapGadget_AreaAt(kGadget, 555, 100, 100);
  EXPECT_EQ(hit.area, nullptr);
  EXPECT_EQ(hit.index, -1);
}

// Whether an area holds any pixel of the 40 x 30 picture: such an area can be tinted and found
// again, any other never.
TEST_F(HitTest, AnAreaCoversThePictureWhenItHoldsOneOfItsPixels) {
  using zonemap_test::Box;
  using zonemap_test::Circle;
  struct Case {
    const char* name;
    ZonemapArea area;
    int covers;
  };
  const Case cases[] = {
      {"box inside", Box(10, 10, 5, 5), 1},
      {"box two wide", Box(10, 10, 2, 2), 1},
      {"box one wide", Box(10, 10, 1, 5), 0},
      {"box of zero size", Box(10, 10, 0, 0), 0},
      {"box dragged up and left", Box(20, 20, -10, -10), 0},
      {"box just left of the picture", Box(-10, 5, 10, 5), 0},
      {"box reaching column 0", Box(-10, 5, 11, 5), 1},
      {"box just right of the picture", Box(39, 5, 10, 5), 0},
      {"box reaching the last column", Box(38, 5, 10, 5), 1},
      {"box just below the picture", Box(5, 29, 10, 10), 0},
      {"box round the whole picture", Box(-100, -100, 300, 300), 1},
      {"circle inside", Circle(10, 10, 0), 1},
      {"circle left, reaching column 0", Circle(-3, 5, 3), 1},
      {"circle left, short of column 0", Circle(-3, 5, 2), 0},
      {"circle off the corner, reaching it", Circle(-3, -4, 5), 1},
      {"circle off the corner, short of it", Circle(-3, -4, 4), 0},
      {"circle of negative radius", Circle(10, 10, -1), 0},
      {"other type", {.x = 0, .y = 0, .height = 30, .width = 40, .type = 5}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZonemapGadget_AreaCoversPicture(kGadget, c.area), c.covers) << c.name;
  }
  EXPECT_EQ(ZonemapGadget_AreaCoversPicture(kGadget + 1, Box(10, 10, 5, 5)), 0) << "no control";
}

}  // namespace

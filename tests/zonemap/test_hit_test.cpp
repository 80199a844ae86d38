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

}  // namespace

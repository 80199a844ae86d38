// The highlight pass and the hit test, through the control's procedures.
#include <QWidget>

#include "gui/gui.h"
#include "tests/zonemap/zonemap_test.h"

namespace {

using zonemap_test::kGadget;
using zonemap_test::kId;

using zonemap_test::WritePicture;

class Highlight : public zonemap_test::ZonemapTest {
 protected:
  void SetUp() override {
    file_ = WritePicture(dir_, "grey.bmp", 40, 30, QColor(100, 100, 100));
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file_, 1, 0);
  }
  std::uint32_t Pixel(int x, int y) {
    return imaging::ReadPixel(zonemap::Record(kGadget)->image, x, y);
  }
  std::string file_;
};

TEST_F(Highlight, NeedsARecord) {
  EXPECT_EQ(ZonemapGadget_Highlight(77, kId), 0);
  const ZonemapHit hit = ZonemapGadget_AreaAt(77, kId, 5, 5);
  EXPECT_EQ(hit.area, nullptr);
  EXPECT_EQ(hit.index, -1);
}

TEST_F(Highlight, TintsOnlyTheRegionOfThisGadgetAndId) {
  ZonemapGadget(Use(7), 0, 0, 0, 0, file_, 1, 0);
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 3, 3, kZonemapBox,
                        kZonemapDefaultRadius);  // covers (1..2, 1..2)
  ZonemapGadget_AddArea(kGadget, 5, 10, 10, 3, 3, kZonemapBox,
                        kZonemapDefaultRadius);  // another id
  ZonemapGadget_AddArea(7, kId, 20, 20, 3, 3, kZonemapBox,
                        kZonemapDefaultRadius);  // another gadget
  EXPECT_EQ(ZonemapGadget_Highlight(kGadget, kId), 1);
  EXPECT_EQ(zonemap::Record(kGadget)->highlighted, 1);
  EXPECT_EQ(Pixel(1, 1), 0x8C8C8Cu);
  EXPECT_EQ(Pixel(0, 0), 0x646464u);
  EXPECT_EQ(Pixel(11, 11), 0x646464u);
  EXPECT_EQ(Pixel(21, 21), 0x646464u);
  // The hit test finds areas of every gadget and id.
  EXPECT_EQ(ZonemapGadget_AreaAt(kGadget, kId, 21, 21).index, 2);
}

TEST_F(Highlight, PassesAccumulateUntilAReset) {
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(kGadget, kId);
  ZonemapGadget_Highlight(kGadget, kId);
  EXPECT_EQ(Pixel(1, 1), 0xB4B4B4u);  // 100 + 80
  ZonemapGadget_ResetImage(kGadget);
  EXPECT_EQ(Pixel(1, 1), 0x646464u);
  ZonemapGadget_Highlight(kGadget, kId);
  EXPECT_EQ(Pixel(1, 1), 0x8C8C8Cu);
}

TEST_F(Highlight, EmptyListStillSetsTheFlag) {
  EXPECT_EQ(ZonemapGadget_Highlight(kGadget, kId), 1);
  EXPECT_EQ(zonemap::Record(kGadget)->highlighted, 1);
  EXPECT_EQ(Pixel(5, 5), 0x646464u);
  EXPECT_EQ(ZonemapGadget_AreaAt(kGadget, kId, 5, 5).index, -1);
}

TEST_F(Highlight, DarkeningAndNeutralModes) {
  ZonemapGadget(Use(30), 0, 0, 0, 0, file_, -1, 0);
  ZonemapGadget(Use(31), 0, 0, 0, 0, file_, 7, 0);
  ZonemapGadget_AddArea(30, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_AddArea(31, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(30, kId);
  ZonemapGadget_Highlight(31, kId);
  EXPECT_EQ(imaging::ReadPixel(zonemap::Record(30)->image, 1, 1), 0x3C3C3Cu);
  EXPECT_EQ(imaging::ReadPixel(zonemap::Record(31)->image, 1, 1), 0x646464u);
}

TEST_F(Highlight, HitTestTakesTheFirstContainingAreaInListOrder) {
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 20, 20, kZonemapBox,
                        kZonemapDefaultRadius);                          // box around (10, 10)
  ZonemapGadget_AddArea(kGadget, kId, 10, 10, 0, 0, kZonemapCircle, 5);  // circle around it too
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
  EXPECT_EQ(hit.area->type, 1);
  // A miss after a hit reports no area, and any id is the same.
  hit = ZonemapGadget_AreaAt(kGadget, 555, 100, 100);
  EXPECT_EQ(hit.area, nullptr);
  EXPECT_EQ(hit.index, -1);
}

TEST_F(Highlight, ShowsTheTintedPicture) {
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 10, 10, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(kGadget, kId);
  const QImage shown = gui::ControlWidget(kGadget)->grab().toImage();
  EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0x8C8C8Cu);
  EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0x646464u);
}

}  // namespace

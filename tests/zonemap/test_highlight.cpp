// The highlight pass, through the control's procedures.
#include <QWidget>

#include "gui/gui.h"
#include "imaging/store_for_tests.h"
#include "tests/zonemap/zonemap_test.h"
#include "zonemap/internal/tint.h"

namespace {

// The grey of the test picture, one tint step, and the grey brightened by it.
constexpr std::uint32_t kGrey = 0x646464u, kStep = zonemap::kTintStep * 0x010101u,
                        kBright = kGrey + kStep;

using zonemap_test::kGadget;
using zonemap_test::kId;

using zonemap_test::WritePicture;

// Gives each test a control showing a 40 x 30 picture of even grey with tint 1, the brightening
// mode. As every pixel starts equal, any difference from kGrey comes from a highlight pass.
class Highlight : public zonemap_test::ZonemapTest {
 protected:
  void SetUp() override {
    file_ = WritePicture(dir_, "grey.bmp", 40, 30, QColor(100, 100, 100));
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file_, 1, 0);
  }
  // Reads the control's stored image, not the screen. The record is looked up on each call because
  // a reset can give it another image.
  std::uint32_t Pixel(int x, int y) {
    return imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, x, y);
  }
  std::string file_;
};

TEST_F(Highlight, NeedsARecord) {
  EXPECT_EQ(ZonemapGadget_Highlight(77, kId), 0);
  // Without a record the hit test reports a null area and index -1, the same as a miss.
  const ZonemapHit hit = ZonemapGadget_AreaAt(77, kId, 5, 5);
  EXPECT_EQ(hit.area, nullptr);
  EXPECT_EQ(hit.index, -1);
}

TEST_F(Highlight, TintsOnlyTheRegionOfThisGadgetAndId) {
  ZonemapGadget(Use(7), 0, 0, 0, 0, file_, 1, 0);
  // Covering (1..2, 1..2); then one of another id, and one of another gadget.
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_AddArea(kGadget, 5, 10, 10, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_AddArea(7, kId, 20, 20, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  EXPECT_EQ(ZonemapGadget_Highlight(kGadget, kId), 1);
  // The box from 0 to 3 holds only what is strictly between its edges, so (1, 1) is tinted and the
  // corner (0, 0) is not.
  EXPECT_EQ(Pixel(1, 1), kBright);
  EXPECT_EQ(Pixel(0, 0), kGrey);
  EXPECT_EQ(Pixel(11, 11), kGrey);
  EXPECT_EQ(Pixel(21, 21), kGrey);
  // The hit test finds areas of every gadget and id.
  EXPECT_EQ(ZonemapGadget_AreaAt(kGadget, kId, 21, 21).index, 2);
}

TEST_F(Highlight, PassesAccumulateUntilAReset) {
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(kGadget, kId);
  ZonemapGadget_Highlight(kGadget, kId);
  // A pass changes the stored image in place, so a second one adds a step to pixels already
  // brightened. Callers wanting a single step must reset first.
  EXPECT_EQ(Pixel(1, 1), kGrey + 2 * kStep);  // two passes
  ZonemapGadget_ResetImage(kGadget);
  EXPECT_EQ(Pixel(1, 1), kGrey);
  ZonemapGadget_Highlight(kGadget, kId);
  EXPECT_EQ(Pixel(1, 1), kBright);
}

TEST_F(Highlight, AnEmptyListTintsNothing) {
  // The result 1 says that the control exists, not that anything was tinted.
  EXPECT_EQ(ZonemapGadget_Highlight(kGadget, kId), 1);
  EXPECT_EQ(Pixel(5, 5), kGrey);
  EXPECT_EQ(ZonemapGadget_AreaAt(kGadget, kId, 5, 5).index, -1);
}

TEST_F(Highlight, DarkeningAndNeutralModes) {
  ZonemapGadget(Use(30), 0, 0, 0, 0, file_, -1, 0);
  ZonemapGadget(Use(31), 0, 0, 0, 0, file_, 7, 0);
  ZonemapGadget_AddArea(30, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_AddArea(31, kId, 0, 0, 3, 3, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(30, kId);
  ZonemapGadget_Highlight(31, kId);
  // 0x3C is 60, which is 40 below the picture's 100 in each channel. Mode 7 is neither 1 nor -1
  // and leaves the pixels as they were.
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(30)->image, 1, 1), 0x3C3C3Cu);
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(31)->image, 1, 1), kGrey);
}

TEST_F(Highlight, ShowsTheTintedPicture) {
  ZonemapGadget_AddArea(kGadget, kId, 0, 0, 10, 10, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(kGadget, kId);
  // Grabbing renders the widget, so this checks that the changed image reaches the display and not
  // just the store.
  const QImage shown = gui::ControlWidget(kGadget)->grab().toImage();
  // QImage::pixel puts alpha in the top byte, and the mask removes it before comparing.
  EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, kBright);
  EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, kGrey);
}

}  // namespace

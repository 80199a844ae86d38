// Creating, freeing and resetting picture controls.
#include <limits.h>

#include <QFile>
#include <QWidget>

#include "gui/gui.h"
#include "imaging/for_testing.h"
#include "tests/deep_folder.h"
#include "tests/zonemap/zonemap_test.h"

namespace {

using zonemap_test::kGadget;
using zonemap_test::kId;

using zonemap_test::WritePicture;

// Each test creates controls from picture files in dir_ and then compares what should agree: the
// widget's size, the control's record, the image the record names and the shared area list. The
// record exists from creation until ZonemapGadget_Free, even while there is no picture to show.
class Control : public zonemap_test::ZonemapTest {};

TEST_F(Control, CreationShowsThePictureAtItsPlace) {
  const std::string file = WritePicture(dir_, "a.bmp", 640, 480);
  // Width and height of 0 ask for the picture's own size, here 640 x 480.
  const std::intptr_t result = ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
  ASSERT_TRUE(gui::IsControl(kGadget));
  // With a number chosen by the caller, the result is the control's handle, not that number.
  EXPECT_EQ(result, std::intptr_t(gui::ControlHandle(kGadget)));
  EXPECT_NE(result, kGadget);
  const QWidget* widget = gui::ControlWidget(kGadget);
  EXPECT_EQ(widget->geometry(), QRect(300, 10, 640, 480));

  const ZonemapControl* record = zonemap::Record(kGadget);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->gadget, kGadget);
  EXPECT_EQ(record->file, file);
  EXPECT_EQ(record->tint, 1);
  EXPECT_EQ(imaging::PictureWidth(record->image), 640);
  EXPECT_EQ(zonemap::LiveControls(), 1);
}

TEST_F(Control, PickedNumbersFindTheRecord) {
  const std::string file = WritePicture(dir_, "a.bmp", 20, 10);
  // Passing -1 lets the control pick its number, and here the result is that number. It has to be
  // kept, as the later calls find the control by it.
  const int picked = int(ZonemapGadget(-1, 0, 0, 0, 0, file, 1, 0));
  Use(picked);
  ASSERT_NE(zonemap::Record(picked), nullptr);
  EXPECT_EQ(zonemap::Record(picked)->gadget, picked);
}

TEST_F(Control, ScalingOnlyWithBothSidesAndOnlyUntilTheFirstReset) {
  const std::string file = WritePicture(dir_, "a.bmp", 640, 480);
  // A width without a height does not scale: the control takes the file's 640 x 480.
  ZonemapGadget(Use(kGadget), 300, 10, 200, 0, file, 1, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(640, 480));
  ZonemapGadget_Free(kGadget);

  ZonemapGadget(Use(kGadget), 300, 10, 200, 100, file, 1, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(200, 100));
  // The image itself is scaled, not just the widget, so areas and pixels share the coordinates of
  // what is shown.
  EXPECT_EQ(imaging::PictureWidth(zonemap::Record(kGadget)->image), 200);
  // A reset loads the file again at its own size and drops the 200 x 100 given at creation.
  EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(640, 480));
}

TEST_F(Control, FreeingDropsTheControlAndOnlyItsAreas) {
  EXPECT_EQ(ZonemapGadget_Free(kGadget), 0);  // nothing created yet
  const std::string file = WritePicture(dir_, "a.bmp", 30, 30);
  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
  ZonemapGadget(Use(7), 0, 0, 0, 0, file, 1, 0);
  ASSERT_EQ(ZonemapGadget_AddArea(kGadget, kId, 1, 1, 5, 5, kZonemapBox, kZonemapDefaultRadius), 1);
  // Has the same id as the first area but another gadget, so it survives only if freeing goes by
  // gadget.
  ASSERT_EQ(ZonemapGadget_AddArea(7, kId, 2, 2, 5, 5, kZonemapBox, kZonemapDefaultRadius), 1);
  ASSERT_EQ(ZonemapGadget_AddArea(kGadget, 3, 3, 3, 5, 5, kZonemapBox, kZonemapDefaultRadius), 1);
  // Compared as a difference, so the test does not depend on how many controls are live.
  const int live = zonemap::LiveControls();

  EXPECT_EQ(ZonemapGadget_Free(kGadget), 1);
  EXPECT_FALSE(gui::IsControl(kGadget));
  EXPECT_EQ(zonemap::Record(kGadget), nullptr);
  EXPECT_EQ(zonemap::LiveControls(), live - 1);
  ASSERT_EQ(zonemap::Areas().size(), 1u);
  EXPECT_EQ(zonemap::Areas().front().gadget, 7);
  EXPECT_EQ(ZonemapGadget_Free(kGadget), 0);
}

TEST_F(Control, AddingAreasNeedsARecord) {
  EXPECT_EQ(ZonemapGadget_AddArea(kGadget, kId, 10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius),
            0);
  EXPECT_TRUE(zonemap::Areas().empty());
  // A control of another kind carries no record, even with user data of its own.
  ASSERT_EQ(gui::CreateButton(Use(40), 0, 0, 10, 10, "x"), 40);
  // Nonzero user data must not be taken for a record: the button has data but is no picture
  // control.
  gui::SetControlData(40, 12345);
  EXPECT_EQ(ZonemapGadget_AddArea(40, kId, 10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius), 0);
  gui::FreeControl(40);

  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, WritePicture(dir_, "a.bmp", 10, 10), 1, 0);
  EXPECT_EQ(ZonemapGadget_AddArea(kGadget, kId, 10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius),
            1);
  // With type and radius left out, they become 0 and 10, as checked below. The negative width is
  // stored as it is.
  EXPECT_EQ(ZonemapGadget_AddArea(kGadget, kId, 1, 2, -25, 40), 1);  // a generated box line
  // Type 5 and radius -6 are accepted too: adding does not check the values, and the containment
  // test simply finds nothing in such an area.
  EXPECT_EQ(ZonemapGadget_AddArea(kGadget, kId, 1, 2, 3, 4, 5, -6), 1);
  ASSERT_EQ(zonemap::Areas().size(), 3u);
  const ZonemapArea& first = zonemap::Areas().front();
  // The four numbers 10, 20, 30 and 40 all differ, so a swapped position or size would show. The
  // call takes width before height.
  EXPECT_EQ(std::tie(first.gadget, first.id, first.x, first.y, first.width, first.height,
                     first.type, first.radius),
            std::make_tuple(kGadget, kId, 10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius));
  const ZonemapArea& second = *std::next(zonemap::Areas().begin());
  EXPECT_EQ(std::tie(second.width, second.height, second.type, second.radius),
            std::make_tuple(-25, 40, 0, 10));
  EXPECT_EQ(zonemap::Areas().back().type, 5);
}

TEST_F(Control, AFileWithoutAPictureGivesAnEmptyControl) {
  const QString path = dir_.filePath("text.bmp");
  QFile text(path);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture here");
  text.close();
  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, path.toStdString(), 1, 0);
  ASSERT_TRUE(gui::IsControl(kGadget));
  // Image 0 means no picture. The control and its record still exist, so highlighting and freeing
  // below both answer 1.
  EXPECT_EQ(zonemap::Record(kGadget)->image, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(0, 0));
  EXPECT_EQ(ZonemapGadget_Highlight(kGadget, kId), 1);
  EXPECT_EQ(ZonemapGadget_Free(kGadget), 1);
}

TEST_F(Control, ResetFollowsTheFile) {
  const std::string file = WritePicture(dir_, "a.bmp", 50, 40);
  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
  // No control 99 exists, so there is nothing to reset.
  EXPECT_EQ(ZonemapGadget_ResetImage(99), 0);

  // Deleted: blank, same size, still live, areas kept.
  ZonemapGadget_AddArea(kGadget, kId, 1, 1, 10, 10, kZonemapBox, kZonemapDefaultRadius);
  ZonemapGadget_Highlight(kGadget, kId);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
  // The result is 1 because the control exists, not because a picture was loaded.
  EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  EXPECT_EQ(zonemap::Record(kGadget)->image, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(50, 40));
  EXPECT_EQ(zonemap::Areas().size(), 1u);

  // Back, and changed: shown again at the file's new size.
  WritePicture(dir_, "a.bmp", 70, 20, Qt::red);
  EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  // Stops the test here if loading failed, since the pixel read below needs an image.
  ASSERT_NE(zonemap::Record(kGadget)->image, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(70, 20));
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, 0, 0), 0xFF0000u);

  // Each reset of a changed file gives the old picture back: the store does not grow.
  const std::size_t pictures = imaging::PictureCountForTesting();
  // The picture shown before the loop is red, so each colour differs from the one before it and
  // each reset has to load a new image. The count stays level only if the replaced image is
  // released each time.
  for (const QColor colour : {Qt::green, Qt::blue, Qt::red}) {
    WritePicture(dir_, "a.bmp", 70, 20, colour);
    EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  }
  EXPECT_EQ(imaging::PictureCountForTesting(), pictures);
}

// A picture whose path is longer than PATH_MAX (about 5,000 bytes, in folders of 203) loads,
// resets, and is looked at for changes at each gesture like any other.
TEST_F(Control, APathOfAnyLengthLoadsResetsAndIsCheckedForChanges) {
  const deep_folder::DeepFolder deep(dir_.path(), 24);
  ASSERT_TRUE(deep.made(24));
  // Guards the test itself: with a shorter path, the checks below would pass without trying the
  // long one. On Linux PATH_MAX is 4096, and a single open with a longer path fails.
  ASSERT_GT(deep.file().size(), std::size_t(PATH_MAX));
  ASSERT_TRUE(deep.WritePicture(50, 40, QColor(100, 150, 200)));

  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, deep.file(), 1, 0);
  ASSERT_NE(zonemap::Record(kGadget)->image, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(50, 40));
  // 100, 150 and 200 are 0x64, 0x96 and 0xC8. Three different values also show up swapped colour
  // channels.
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, 0, 0), 0x6496C8u);

  // Unchanged: a gesture's look at the file finds the version shown.
  ZonemapGadget_AddArea(kGadget, kId, 1, 1, 10, 10);
  EXPECT_EQ(ZonemapGadget_ResetAndHighlight(kGadget, kId), 1);
  EXPECT_TRUE(imaging::Unchanged(zonemap::LookAtFile(*zonemap::Record(kGadget))));
  EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  // Pixel (5, 5) lies within the area added above, which covers 2..10 both ways and was just
  // tinted, so the plain colour proves that the reset took the tint away.
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, 5, 5), 0x6496C8u);

  // Changed: the reset shows the new picture.
  ASSERT_TRUE(deep.WritePicture(70, 20, Qt::red));
  // Looked at before the reset, while the record still describes the old version of the file.
  EXPECT_FALSE(imaging::Unchanged(zonemap::LookAtFile(*zonemap::Record(kGadget))));
  EXPECT_EQ(ZonemapGadget_ResetImage(kGadget), 1);
  ASSERT_NE(zonemap::Record(kGadget)->image, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(70, 20));
  EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, 0, 0), 0xFF0000u);
}

}  // namespace

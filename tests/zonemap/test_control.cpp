// Creating, freeing and resetting picture controls.
#include <QFile>
#include <QWidget>

#include "gui/gui.h"
#include "tests/zonemap/zonemap_test.h"

namespace {

using zonemap_test::WritePicture;

class Control : public zonemap_test::ZonemapTest {};

TEST_F(Control, CreationShowsThePictureAtItsPlace) {
  const std::string file = WritePicture(dir_, "a.bmp", 640, 480);
  const std::intptr_t result = ZonemapGadget(Use(18), 300, 10, 0, 0, file, 1, 0);
  ASSERT_TRUE(gui::IsControl(18));
  EXPECT_EQ(result, std::intptr_t(gui::ControlHandle(18)));
  EXPECT_NE(result, 18);
  const QWidget* widget = gui::ControlWidget(18);
  EXPECT_EQ(widget->geometry(), QRect(300, 10, 640, 480));

  const ZonemapControl* record = zonemap::Record(18);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->gadget, 18);
  EXPECT_EQ(record->file, file);
  EXPECT_EQ(record->tint, 1);
  EXPECT_EQ(record->highlighted, 0);
  EXPECT_EQ(imaging::PictureWidth(record->image), 640);
  EXPECT_EQ(zonemap::LiveControls(), 1);
}

TEST_F(Control, PickedNumbersFindTheRecord) {
  const std::string file = WritePicture(dir_, "a.bmp", 20, 10);
  const int picked = int(ZonemapGadget(-1, 0, 0, 0, 0, file, 1, 0));
  Use(picked);
  ASSERT_NE(zonemap::Record(picked), nullptr);
  EXPECT_EQ(zonemap::Record(picked)->gadget, picked);
}

TEST_F(Control, ScalingOnlyWithBothSidesAndOnlyUntilTheFirstReset) {
  const std::string file = WritePicture(dir_, "a.bmp", 640, 480);
  ZonemapGadget(Use(18), 300, 10, 200, 0, file, 1, 0);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(640, 480));
  ZonemapGadget_Free(18);

  ZonemapGadget(Use(18), 300, 10, 200, 100, file, 1, 0);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(200, 100));
  EXPECT_EQ(imaging::PictureWidth(zonemap::Record(18)->image), 200);
  EXPECT_EQ(ZonemapGadget_ResetImage(18), 1);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(640, 480));
}

TEST_F(Control, FreeingDropsTheControlAndOnlyItsAreas) {
  EXPECT_EQ(ZonemapGadget_Free(18), 0);  // nothing created yet
  const std::string file = WritePicture(dir_, "a.bmp", 30, 30);
  ZonemapGadget(Use(18), 300, 10, 0, 0, file, 1, 0);
  ZonemapGadget(Use(7), 0, 0, 0, 0, file, 1, 0);
  ASSERT_EQ(ZonemapGadget_AddArea(18, 19, 1, 1, 5, 5, 0, 10), 1);
  ASSERT_EQ(ZonemapGadget_AddArea(7, 19, 2, 2, 5, 5, 0, 10), 1);
  ASSERT_EQ(ZonemapGadget_AddArea(18, 3, 3, 3, 5, 5, 0, 10), 1);
  const int live = zonemap::LiveControls();

  EXPECT_EQ(ZonemapGadget_Free(18), 1);
  EXPECT_FALSE(gui::IsControl(18));
  EXPECT_EQ(zonemap::Record(18), nullptr);
  EXPECT_EQ(zonemap::LiveControls(), live - 1);
  ASSERT_EQ(zonemap::Areas().size(), 1u);
  EXPECT_EQ(zonemap::Areas().front().gadget, 7);
  EXPECT_EQ(ZonemapGadget_Free(18), 0);
}

TEST_F(Control, AddingAreasNeedsARecord) {
  EXPECT_EQ(ZonemapGadget_AddArea(18, 19, 10, 20, 30, 40, 0, 10), 0);
  EXPECT_TRUE(zonemap::Areas().empty());
  // A control of another kind carries no record, even with user data of its own.
  ASSERT_EQ(gui::CreateButton(Use(40), 0, 0, 10, 10, "x"), 40);
  gui::SetControlData(40, 12345);
  EXPECT_EQ(ZonemapGadget_AddArea(40, 19, 10, 20, 30, 40, 0, 10), 0);
  gui::FreeControl(40);

  ZonemapGadget(Use(18), 300, 10, 0, 0, WritePicture(dir_, "a.bmp", 10, 10), 1, 0);
  EXPECT_EQ(ZonemapGadget_AddArea(18, 19, 10, 20, 30, 40, 0, 10), 1);
  EXPECT_EQ(ZonemapGadget_AddArea(18, 19, 1, 2, -25, 40), 1);  // a generated box line
  EXPECT_EQ(ZonemapGadget_AddArea(18, 19, 1, 2, 3, 4, 5, -6), 1);
  ASSERT_EQ(zonemap::Areas().size(), 3u);
  const ZonemapArea& first = zonemap::Areas().front();
  EXPECT_EQ(std::tie(first.gadget, first.id, first.x, first.y, first.width, first.height,
                     first.type, first.radius),
            std::make_tuple(18, 19, 10, 20, 30, 40, 0, 10));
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
  ZonemapGadget(Use(18), 300, 10, 0, 0, path.toStdString(), 1, 0);
  ASSERT_TRUE(gui::IsControl(18));
  EXPECT_EQ(zonemap::Record(18)->image, 0);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(0, 0));
  EXPECT_EQ(ZonemapGadget_Highlight(18, 19), 1);
  EXPECT_EQ(ZonemapGadget_Free(18), 1);
}

TEST_F(Control, ResetFollowsTheFile) {
  const std::string file = WritePicture(dir_, "a.bmp", 50, 40);
  ZonemapGadget(Use(18), 300, 10, 0, 0, file, 1, 0);
  EXPECT_EQ(ZonemapGadget_ResetImage(99), 0);

  ZonemapGadget_Highlight(18, 19);
  EXPECT_EQ(zonemap::Record(18)->highlighted, 1);

  // Deleted: blank, same size, still live, areas kept.
  ZonemapGadget_AddArea(18, 19, 1, 1, 10, 10, 0, 10);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
  EXPECT_EQ(ZonemapGadget_ResetImage(18), 1);
  EXPECT_EQ(zonemap::Record(18)->highlighted, 0);
  EXPECT_EQ(zonemap::Record(18)->image, 0);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(50, 40));
  EXPECT_EQ(zonemap::Areas().size(), 1u);

  // Back, and changed: shown again at the file's new size.
  WritePicture(dir_, "a.bmp", 70, 20, Qt::red);
  EXPECT_EQ(ZonemapGadget_ResetImage(18), 1);
  ASSERT_NE(zonemap::Record(18)->image, 0);
  EXPECT_EQ(gui::ControlWidget(18)->size(), QSize(70, 20));
  EXPECT_EQ(imaging::ReadPixel(zonemap::Record(18)->image, 0, 0), 0xFF0000u);
}

}  // namespace

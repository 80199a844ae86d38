#pragma once
// Shared set-up for the editor's offscreen tests: the editor driver's main window, a picture
// shown by the load command's steps, and gestures at picture coordinates.

#include <gtest/gtest.h>

#include <ostream>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/control_numbers.h"
#include "app/editor_state.h"
#include "app/gestures.h"
#include "gui/for_testing.h"
#include "gui/gui.h"
#include "imaging/store.h"
#include "imaging/store_for_tests.h"
#include "tests/drivers/editor_driver.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/internal/tint.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace app_test {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { drivers::OpenEditor(state_); }
  void TearDown() override { drivers::CloseEditor(); }

  // A picture file of one colour (grey by default), shown as the picture control as the load
  // command would show it.
  std::string WritePicture(const QString& name, int width = 200, int height = 150,
                           QColor colour = QColor(100, 100, 100)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path.toStdString();
  }
  void ShowPicture(const QString& gadgetName = "#AreaGadget") {
    drivers::ShowPicture(state_, WritePicture("grey.bmp"), gadgetName);
  }

  // Events as the GUI layer reports them, at client coordinates.
  bool Send(int kind, int control, int type, QPoint cursor) {
    gui::Event event = drivers::ControlEvent(control, type, cursor);
    event.kind = kind;
    return drivers::Send(state_, event);
  }
  // Gestures; points are picture coordinates.
  static QPoint Client(int x, int y) { return drivers::ClientPoint({x, y}); }
  void Press(int x, int y) { drivers::PressPicture(state_, {x, y}); }
  void Release(int x, int y) { drivers::ReleaseOverPicture(state_, {x, y}); }
  void Drag(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    Release(x1, y1);
  }
  void Mode(int option) { gui::SetControlState(option, 1); }
  // A click in delete mode: deletes the area under the point, if any.
  void DeleteAt(int x, int y) {
    Mode(editor::kDeleteOption);
    Drag(x, y, x, y);
  }

  // What the picture control paints of its picture: the outline that marks the caret's area
  // taken away for the moment.
  static QImage Painted() {
    const gui::Outline mark = gui::PictureMarkForTesting(editor::kPictureControl);
    gui::SetPictureMark(editor::kPictureControl, {});
    const QImage painted = gui::ControlWidget(editor::kPictureControl)->grab().toImage();
    gui::SetPictureMark(editor::kPictureControl, mark);
    return painted;
  }

  QString Text() const { return drivers::CodeText(); }
  QStringList Lines() const { return drivers::CodeLines(); }
  std::vector<ZonemapArea> Areas() const {
    return {zonemap::Areas().begin(), zonemap::Areas().end()};
  }
  std::uint32_t Pixel(int x, int y) const {
    return imaging::ReadPixelForTesting(zonemap::Record(editor::kPictureControl)->image, x, y);
  }

  QTemporaryDir dir_;
  editor::EditorState state_;
};

// The editor run from `work/` beside an `images/` folder, where the load command's file
// dialog opens; the previous current folder comes back afterwards.
class FolderTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir(dir_.path()).mkpath("work"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("images"));
    QDir::setCurrent(dir_.filePath("work"));
  }
  void TearDown() override {
    QDir::setCurrent(previous_);
    EditorTest::TearDown();
  }

 private:
  QString previous_;
};

inline std::vector<int> Fields(const ZonemapArea& a) {
  return {a.gadget, a.id, a.x, a.y, a.width, a.height, a.type, a.radius};
}

// The grey of the test pictures, and the same brightened by the tint step.
constexpr std::uint32_t kGrey = 0x646464, kBright = kGrey + zonemap::kTintStep * 0x010101u;

}  // namespace app_test

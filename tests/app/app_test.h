#pragma once
// Shared set-up for the editor's offscreen tests: the real main window, a loaded picture,
// and gestures fed to the event handling as the GUI layer reports them.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/control_numbers.h"
#include "app/editor_state.h"
#include "app/gestures.h"
#include "app/load_picture.h"
#include "app/main_window.h"
#include "gui/gui.h"
#include "imaging/store.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"

namespace app_test {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor::MainWindow_Create();
    ZonemapGadget_ClearAreas();
  }
  void TearDown() override {
    ZonemapGadget_Free(editor::kPictureControl);
    ZonemapGadget_ClearAreas();
    gui::Shutdown();
  }

  // A grey picture file, shown as control 18 as the load command would show it.
  std::string WritePicture(const QString& name, int width = 200, int height = 150) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(100, 100, 100));
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path.toStdString();
  }
  void ShowPicture(const QString& gadgetName = "#AreaGadget") {
    editor::Editor_ClosePicture(state_);
    editor::Editor_ShowPicture(state_, WritePicture("grey.bmp"), gadgetName);
  }

  // Events as the GUI layer reports them; points are picture coordinates.
  bool Send(int kind, int control, int type, QPoint cursor) {
    gui::Event event;
    event.kind = kind;
    event.control = control;
    event.type = type;
    event.cursor = cursor;
    return editor::Editor_HandleEvent(state_, event);
  }
  static QPoint Client(int x, int y) { return {x + editor::kPictureX, y + editor::kPictureY}; }
  void Press(int x, int y) {
    Send(gui::kControlEvent, editor::kPictureControl, gui::kLeftPress, Client(x, y));
  }
  void Release(int x, int y) { Send(gui::kLeftRelease, -1, 0, Client(x, y)); }
  void Drag(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    Release(x1, y1);
  }
  void Mode(int option) { gui::SetControlState(option, 1); }

  QString Text() const { return gui::CodeEditorWidget(editor::kCodeEditor)->toPlainText(); }
  QStringList Lines() const { return Text().isEmpty() ? QStringList() : Text().split(u'\n'); }
  std::vector<ZonemapArea> Areas() const {
    return {zonemap::Areas().begin(), zonemap::Areas().end()};
  }
  std::uint32_t Pixel(int x, int y) const {
    return imaging::ReadPixel(zonemap::Record(editor::kPictureControl)->image, x, y);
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

constexpr std::uint32_t kGrey = 0x646464, kBright = 0x8C8C8C;

}  // namespace app_test

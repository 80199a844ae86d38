// The "Bild laden" command, with its dialogs answered from the test.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "app/code_lines.h"
#include "app/load_picture.h"
#include "tests/app/app_test.h"
#include "tests/gui/dialog_driver.h"

namespace {

using app_test::kBright;
using app_test::kGrey;

class LoadPicture : public app_test::FolderTest {
 protected:
  // Runs the command, choosing `path` (empty: cancel) and answering the prompt with `name`
  // (nothing: Escape).
  std::shared_ptr<gui_test::PromptSeen> Load(const QString& path,
                                             std::optional<QString> name = "#AreaGadget") {
    gui_test::AnswerFileDialog(path);
    auto prompt = path.isEmpty() ? nullptr : gui_test::AnswerPrompt(name);
    editor::Editor_LoadPicture(state_);
    return prompt;
  }
  QString Image(const QString& name, int width, int height, const char* format = "BMP") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(100, 100, 100));
    const QString path = dir_.filePath("images/" + name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QSize ControlSize() const { return gui::ControlWidget(editor::kPictureControl)->size(); }
};

TEST_F(LoadPicture, TheDialogOpensInImagesWithBmpSelected) {
  auto seen = gui_test::AnswerFileDialog("");
  editor::Editor_LoadPicture(state_);
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->title, "Bild laden");
  EXPECT_EQ(seen->filters, (QStringList{"JPG (*.jpg)", "PNG (*.png)", "TIFF (*.tiff)",
                                        "BMP (*.bmp)", "Alle Dateien (*.*)"}));
  EXPECT_EQ(seen->selectedFilter, "BMP (*.bmp)");
  EXPECT_EQ(seen->directory, QDir::cleanPath(dir_.filePath("images")));
  EXPECT_EQ(seen->fileName, "");
  EXPECT_EQ(seen->owner, gui::WindowWidget(editor::kMainWindow));
  EXPECT_EQ(QDir::currentPath(), QDir::cleanPath(dir_.filePath("work")));
}

TEST_F(LoadPicture, ShowsThePictureAsControl18AfterThePrompt) {
  auto prompt = Load(Image("a.bmp", 64, 48));
  ASSERT_TRUE(prompt->shown);
  EXPECT_EQ(prompt->title, "GadgetID");
  EXPECT_EQ(prompt->message, "Bitte die GadgetID angeben");
  EXPECT_EQ(prompt->text, "#AreaGadget");
  EXPECT_EQ(state_.gadgetName, "#AreaGadget");
  ASSERT_TRUE(gui::IsControl(editor::kPictureControl));
  EXPECT_EQ(gui::ControlWidget(editor::kPictureControl)->geometry(), QRect(300, 10, 64, 48));
  const ZonemapControl* record = zonemap::Record(editor::kPictureControl);
  EXPECT_EQ(record->tint, 1);
  EXPECT_EQ(Pixel(32, 24), kGrey);  // untinted
}

TEST_F(LoadPicture, TheFormatComesFromTheContent) {
  // A PNG named .jpg, and a TGA picked through "Alle Dateien".
  Load(Image("png_named.jpg", 30, 20, "PNG"));
  EXPECT_EQ(ControlSize(), QSize(30, 20));
  QFile tga(dir_.filePath("images/tiny.tga"));
  ASSERT_TRUE(tga.open(QIODevice::WriteOnly));
  const char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  tga.write(header, 18);
  tga.write(QByteArray(3 * 2 * 3, char(100)));
  tga.close();
  Load(tga.fileName());
  EXPECT_EQ(ControlSize(), QSize(3, 2));
}

TEST_F(LoadPicture, CancellingTheDialogChangesNothing) {
  Load(Image("a.bmp", 64, 48), "g1");
  Drag(10, 10, 20, 20);
  const imaging::PictureId image = zonemap::Record(editor::kPictureControl)->image;
  Load("");
  EXPECT_EQ(state_.gadgetName, "g1");
  EXPECT_EQ(Areas().size(), 1u);
  EXPECT_EQ(zonemap::Record(editor::kPictureControl)->image, image);
  EXPECT_EQ(Pixel(15, 15), kBright);
}

// The button held after a press on the picture, "Bild laden" pressed from the keyboard and its
// dialog cancelled: the gesture is still open, and the release over the picture completes it
// where it happens.
TEST_F(LoadPicture, ADialogCancelledInMidDragLeavesTheGestureToTheRelease) {
  Load(Image("a.bmp", 200, 150), "g1");
  QApplication::setActiveWindow(gui::WindowWidget(editor::kMainWindow));
  gui_test::MousePress(Client(50, 50));
  gui_test::MouseMove(Client(60, 70));
  QWidget* load = gui::ControlWidget(editor::kLoadButton);
  load->setFocus();
  QTest::keyClick(load, Qt::Key_Space);
  gui_test::AnswerFileDialog("");
  drivers::HandlePendingEvents(state_);
  EXPECT_TRUE(state_.dragging);
  gui_test::MouseMove(Client(80, 90));
  gui_test::MouseRelease(Client(80, 90));
  drivers::HandlePendingEvents(state_);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(g1,#AreaID,50,50,30,40)"});
  EXPECT_EQ(Pixel(60, 70), kBright);
}

TEST_F(LoadPicture, EscapeOrAnEmptyFieldGivesAnEmptyGadgetName) {
  Load(Image("a.bmp", 64, 48), std::nullopt);
  EXPECT_EQ(state_.gadgetName, "");
  EXPECT_EQ(ControlSize(), QSize(64, 48));
  Load(Image("a.bmp", 64, 48), "");
  EXPECT_EQ(state_.gadgetName, "");
  Drag(1, 2, 3, 4);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(,#AreaID,1,2,2,2)"});
}

TEST_F(LoadPicture, AFileWithoutAPictureLeavesNoPictureAndNoAreas) {
  Load(Image("a.bmp", 64, 48));
  Drag(10, 10, 20, 20);
  QFile text(dir_.filePath("images/notes.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  auto prompt = Load(text.fileName(), "g2");
  EXPECT_TRUE(prompt->shown);
  EXPECT_EQ(state_.gadgetName, "g2");
  EXPECT_TRUE(Areas().empty());
  ASSERT_TRUE(gui::IsControl(editor::kPictureControl));
  EXPECT_EQ(zonemap::Record(editor::kPictureControl)->image, 0);
  EXPECT_EQ(ControlSize(), QSize(0, 0));
  // A name typed for a file that does not exist is taken the same way.
  Load(dir_.filePath("images/missing.png"), "g3");
  EXPECT_EQ(state_.gadgetName, "g3");
  EXPECT_EQ(zonemap::Record(editor::kPictureControl)->image, 0);
}

TEST_F(LoadPicture, ASecondLoadKeepsEarlierLinesAndPairsNewAreasAfterThem) {
  Load(Image("a.bmp", 100, 100), "first");
  Drag(10, 10, 20, 20);
  Drag(30, 30, 40, 40);
  Load(Image("b.bmp", 100, 100), "second");
  EXPECT_TRUE(Areas().empty());
  EXPECT_EQ(Lines().size(), 2);

  Drag(50, 50, 60, 60);
  Drag(70, 70, 80, 80);
  Mode(editor::kMoveOption);
  Drag(55, 55, 56, 56);  // the first area of this picture: line 2, not line 0
  DeleteAt(75, 75);      // the second: line 3, not line 1
  EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(first,#AreaID,10,10,10,10)",
                                  "ZonemapGadget_AddArea(first,#AreaID,30,30,10,10)",
                                  "ZonemapGadget_AddArea(second,#AreaID,51,51,10,10)"}));
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Areas()[0].x, 51);
  EXPECT_EQ(Pixel(15, 15), kGrey);  // the first picture's areas are not drawn on this one
}

TEST_F(LoadPicture, LoadingEndsAnOpenGesture) {
  Load(Image("a.bmp", 100, 100));
  Drag(10, 10, 50, 50);
  Mode(editor::kDeleteOption);
  Press(20, 20);  // selects the area, which the load then frees
  ASSERT_NE(state_.selected, nullptr);
  const QString second = Image("b.bmp", 100, 100);
  Load(second);
  EXPECT_FALSE(state_.dragging);
  EXPECT_EQ(state_.selected, nullptr);
  QImage changed(100, 100, QImage::Format_RGB32);
  changed.fill(QColor(50, 50, 50));
  ASSERT_TRUE(changed.save(second, "BMP"));
  Release(20, 20);  // does nothing: the gesture ended with the load
  EXPECT_EQ(Lines().size(), 1);
  EXPECT_EQ(Pixel(20, 20), kGrey);  // no redraw either, which would show the file's new colour
}

TEST_F(LoadPicture, UnicodeAndLongPathsWork) {
  const QString folder = dir_.filePath("images/" + QString(120, u'ü') + "/" + QString(120, u'ß'));
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = folder + "/Bild ☃.bmp";
  ASSERT_TRUE(image.save(path, "BMP"));
  ASSERT_GT(path.size(), 259);
  Load(path, "Ünïcode ☃");
  EXPECT_EQ(ControlSize(), QSize(5, 4));
  EXPECT_EQ(state_.gadgetName, "Ünïcode ☃");
}

// A pasted area ID and gadget name of any length reach the code line whole.
TEST_F(LoadPicture, LongTextsReachTheLineWhole) {
  QString gadget(100000, u'g'), id(100000, u'i');
  gadget[99999] = u'G';
  id[99999] = u'I';
  gui_test::AnswerFileDialog(Image("a.bmp", 100, 100));
  gui_test::AnswerPromptByPasting(gadget);
  editor::Editor_LoadPicture(state_);
  auto* field = gui::ControlWidget(editor::kAreaIdField);
  QApplication::clipboard()->setText(id);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  Drag(10, 10, 20, 20);
  EXPECT_EQ(Lines(), QStringList{"ZonemapGadget_AddArea(" + gadget + "," + id + ",10,10,10,10)"});
}

// Texts pasted with line breaks into the prompt or the area ID field keep their first line,
// so every area stays one code line and moving and deleting address the right ones.
TEST_F(LoadPicture, LineBreaksInPastedTextsNeverSplitACodeLine) {
  const std::vector<std::pair<const char*, QString>> breaks = {
      {"line feed", "\n"},        {"carriage return", "\r"},
      {"CR LF", "\r\n"},          {"vertical tab", "\v"},
      {"form feed", "\f"},        {"next line", u"\u0085"_qs},
      {"line sep", u"\u2028"_qs}, {"paragraph sep", u"\u2029"_qs},
  };
  const QString picture = Image("a.bmp", 100, 100);
  auto* field = qobject_cast<QLineEdit*>(gui::ControlWidget(editor::kAreaIdField));
  for (const auto& [name, lineBreak] : breaks) {
    SCOPED_TRACE(name);
    gui::CodeEditorWidget(editor::kCodeEditor)->clear();
    Mode(editor::kCreateOption);
    gui_test::AnswerFileDialog(picture);
    gui_test::AnswerPromptByPasting("#G" + lineBreak + "x");
    editor::Editor_LoadPicture(state_);
    EXPECT_EQ(state_.gadgetName, "#G");

    field->clear();
    QApplication::clipboard()->setText("#A" + lineBreak + "y" + lineBreak);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    Drag(10, 10, 20, 20);
    Drag(30, 30, 40, 40);
    Drag(50, 50, 60, 60);
    Mode(editor::kMoveOption);
    Drag(35, 35, 36, 37);
    DeleteAt(15, 15);
    EXPECT_EQ(Lines(), (QStringList{"ZonemapGadget_AddArea(#G,#A,31,32,10,10)",
                                    "ZonemapGadget_AddArea(#G,#A,50,50,10,10)"}));
  }
}

}  // namespace

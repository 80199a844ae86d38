// The open-file dialog and the text prompt, answered from the test while they are open.

#include <limits.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QRect>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>

#include "gui/gui.h"
#include "tests/deep_folder.h"
#include "tests/gui/dialog_driver.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

// Runs the file dialog and the text prompt for real and checks both what they show and what they
// return. OpenFileDialog and TextPrompt return only when their dialog has closed, so each test
// first arranges the answer with AnswerFileDialog or AnswerPrompt, then makes the call, and
// afterwards reads the record of what was seen. A callback passed along runs while the dialog is
// open and copies what it needs into local variables of the test. FileDialogTest works in a
// temporary folder tree and changes the process's current directory for the length of a test;
// PromptTest needs only the window and its controls.
const QString kFilters = QStringLiteral(
    "JPG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tiff)|*.tiff|BMP (*.bmp)|*.bmp|"
    "Alle Dateien (*.*)|*.*");

// A folder "work", the current directory, beside a folder "images" with files of every
// letter case, one without a dot and one with a non-Latin-1 name.
class FileDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CreateControls();
    ASSERT_TRUE(root_.isValid());
    const QDir root(root_.path());
    // The folder sub is there to appear in the dialog's listing among the files.
    ASSERT_TRUE(root.mkpath("work") && root.mkpath("images/sub"));
    work_ = root.absoluteFilePath("work");
    images_ = root.absoluteFilePath("images");
    for (const char* name : {"a.bmp", "c.BMP", "photo.JPG", "b.png", "scan.tiff", "noext"})
      Touch(images_ + "/" + name);
    Touch(images_ + QStringLiteral("/bild_ä€.bmp"));
    // Taken before the change below, so that TearDown can go back to it.
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_));
  }
  void TearDown() override {
    // The temporary root is deleted with the fixture, after TearDown; without this step the
    // process would be left in a folder that no longer exists.
    QDir::setCurrent(previous_);
    GuiTest::TearDown();
  }

  // Opening for writing creates an empty file, or empties one that exists; the QFile closes it
  // when it goes out of scope.
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Position 3 counts from 0 over the label and pattern pairs of kFilters and so means the BMP
  // filter. The default file is relative to the current directory, work, and leads over to images.
  QString Open(const QString& defaultFile = QStringLiteral("..\\images\\*.*"),
               const QString& filters = kFilters, int position = 3) {
    return gui::OpenFileDialog(QStringLiteral("Bild laden"), defaultFile, filters, position);
  }

  QTemporaryDir root_;
  QString work_;
  QString images_;
  QString previous_;
};

// A path longer than the system takes at once is chosen and returned like any other, and
// refused like any other where its folder does not exist.
TEST_F(FileDialogTest, ReturnsAPathOfAnyLength) {
  const deep_folder::DeepFolder deep(images_, 24);
  ASSERT_TRUE(deep.made(24));
  ASSERT_TRUE(deep.WritePicture(5, 4, Qt::red));
  const QString path = QFile::decodeName(deep.file().c_str());
  // Guards the test itself: with a shorter path the rest would pass without showing anything about
  // long ones.
  ASSERT_GT(path.size(), PATH_MAX);
  auto seen = AnswerFileDialog(path);
  EXPECT_EQ(Open(), path);
  EXPECT_FALSE(seen->refused);

  // The missing folder lies just as deep, so the refusal too is checked beyond the length limit.
  seen = AnswerFileDialog(QFileInfo(path).path() + "/missing/picture.bmp");
  EXPECT_EQ(Open(), "");
  EXPECT_TRUE(seen->refused);
}

TEST_F(FileDialogTest, OpensInTheStartFolderWithTheFiltersAsGiven) {
  // Receives five lists: first the one for the filter the dialog opens with, BMP, then those for
  // filters 0, 1, 2 and 4. The expected lists below stand in the same order.
  std::vector<QStringList> listed;
  auto seen = AnswerFileDialog({}, [&](QFileDialog* dialog) {
    listed.push_back(ListedFiles(dialog));
    for (int filter : {0, 1, 2, 4}) {
      ChooseFilter(dialog, filter);
      listed.push_back(ListedFiles(dialog));
    }
  });
  EXPECT_EQ(Open(), "") << "cancelled";

  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->title, "Bild laden");
  EXPECT_EQ(seen->filters, QStringList({"JPG (*.jpg)", "PNG (*.png)", "TIFF (*.tiff)",
                                        "BMP (*.bmp)", "Alle Dateien (*.*)"}));
  EXPECT_EQ(seen->selectedFilter, "BMP (*.bmp)");
  EXPECT_EQ(seen->directory, images_);
  // The wildcard name "*.*" serves only to name the folder and is not offered as a file name.
  EXPECT_EQ(seen->fileName, "");
  EXPECT_EQ(seen->owner, window_);
  EXPECT_TRUE(seen->modal);
  EXPECT_EQ(QDir::currentPath(), work_);

  // Patterns match regardless of letter case, and "*.*" lists names without a dot too.
  const std::vector<QStringList> expected = {
      {"a.bmp", QStringLiteral("bild_ä€.bmp"), "c.BMP"},
      {"photo.JPG"},
      {"b.png"},
      {"scan.tiff"},
      {"a.bmp", "b.png", QStringLiteral("bild_ä€.bmp"), "c.BMP", "noext", "photo.JPG", "scan.tiff"},
  };
  EXPECT_EQ(listed, expected);
}

TEST_F(FileDialogTest, FilterLabelsNeedNotNameTheirPatterns) {
  QStringList listed;
  auto seen = AnswerFileDialog({}, [&](QFileDialog* dialog) { listed = ListedFiles(dialog); });
  // Four parts make two pairs of label and patterns, and a semicolon separates the patterns within
  // a pair. The labels contain no pattern, so the listing can be right only if the second part of
  // the pair is used.
  Open(QStringLiteral("..\\images\\*.*"), QStringLiteral("Bilder|*.png;*.JPG|Rest|*"), 0);
  EXPECT_EQ(seen->filters, QStringList({"Bilder", "Rest"}));
  EXPECT_EQ(seen->selectedFilter, "Bilder");
  EXPECT_EQ(listed, QStringList({"b.png", "photo.JPG"}));
}

// The position selects its filter, the first and the last included; one out of range selects
// the first.
TEST_F(FileDialogTest, FilterPositionSelectsItsFilterOrTheFirst) {
  // Five filters make 0 to 4 the valid positions, so 5 is the first one past the end.
  const std::pair<int, const char*> cases[] = {{0, "JPG (*.jpg)"},        {3, "BMP (*.bmp)"},
                                               {4, "Alle Dateien (*.*)"}, {-1, "JPG (*.jpg)"},
                                               {5, "JPG (*.jpg)"},        {99, "JPG (*.jpg)"}};
  for (const auto& [position, filter] : cases) {
    SCOPED_TRACE(position);
    auto seen = AnswerFileDialog({});
    Open(QStringLiteral("..\\images\\*.*"), kFilters, position);
    EXPECT_EQ(seen->selectedFilter, filter);
  }
}

TEST_F(FileDialogTest, DefaultFileGivesStartFolderAndFileName) {
  struct Case {
    QString defaultFile;
    QString folder;  // relative to the temporary root
    QString name;
  };
  // Both kinds of slash separate folders, and a relative path starts from work. A folder that does
  // not exist falls back to work but keeps the file name; a name with a wildcard, one of the
  // characters : < > | " or a tab is dropped while its folder is kept. The file itself need not
  // exist, as new.png shows.
  const std::vector<Case> cases = {
      {"..\\images\\*.*", "images", ""},
      {"..\\images\\a.bmp", "images", "a.bmp"},
      {"../images/new.png", "images", "new.png"},
      {"..\\images\\", "images", ""},
      {"a.bmp", "work", "a.bmp"},
      {"..\\nowhere\\a.bmp", "work", "a.bmp"},
      {"..\\images\\what?.bmp", "images", ""},
      {"..\\images\\a:b.bmp", "images", ""},
      {"..\\images\\a<b>.bmp", "images", ""},
      {"..\\images\\a|b.bmp", "images", ""},
      {"..\\images\\\"a\".bmp", "images", ""},
      {"..\\images\\tab\tname", "images", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultFile.toStdString());
    auto seen = AnswerFileDialog({});
    Open(c.defaultFile);
    // Compared as plain text, so the dialog must report the folder without any ".." left in it.
    EXPECT_EQ(seen->directory, QDir(root_.path()).absoluteFilePath(c.folder));
    EXPECT_EQ(seen->fileName, c.name);
  }
}

TEST_F(FileDialogTest, ReturnsTheChosenPathAlsoOfAFileThatDoesNotExist) {
  // Grows by 29 characters a round until it has at least 300, which takes the full path past 259
  // while each single folder name stays short.
  QString deep = images_;
  while (deep.size() < 300) deep += QStringLiteral("/verzeichnis_mit_langem_namen");
  ASSERT_TRUE(QDir().mkpath(deep));
  struct Case {
    std::string name;
    QString typed;
    QString expected;
  };
  // A bare name is completed with the start folder, images. A missing file is accepted as long as
  // its folder exists; a missing folder is refused and the result is empty.
  const std::vector<Case> cases = {
      {"existing file", images_ + "/a.bmp", images_ + "/a.bmp"},
      {"name in the start folder", "c.BMP", images_ + "/c.BMP"},
      {"missing file in an existing folder", images_ + "/missing.png", images_ + "/missing.png"},
      {"non-Latin-1 name", images_ + QStringLiteral("/bild_ä€.bmp"),
       images_ + QStringLiteral("/bild_ä€.bmp")},
      {"path longer than 259 characters", deep + "/x.bmp", deep + "/x.bmp"},
      {"folder that does not exist", root_.path() + "/nowhere/x.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto seen = AnswerFileDialog(c.typed);
    EXPECT_EQ(Open(), c.expected);
    // In this table an empty expected path stands for a refusal, so no separate column is needed.
    EXPECT_EQ(seen->refused, c.expected.isEmpty());
    EXPECT_EQ(QDir::currentPath(), work_);
  }
}

// Sizes and dates in German whatever the environment's locale (the tests run under C), every
// column text of a typical listing whole, and the main window's font.
TEST_F(FileDialogTest, ShowsAGermanListingWholeInTheProgramsFont) {
  const QLocale german(QLocale::German, QLocale::Germany);
  // On a German system the texts would be German even if the program did nothing about it, and the
  // test would prove nothing.
  ASSERT_NE(QLocale::system().language(), QLocale::German) << "run the test under C or English";
  // Gives the files sizes of different magnitude; Winterlandschaft.bmp is new, while the other two
  // exist from SetUp and are emptied and then extended.
  for (const auto& [name, bytes] : std::vector<std::pair<QString, int>>{
           {"Winterlandschaft.bmp", 1440054}, {"a.bmp", 142}, {"photo.JPG", 38211}}) {
    QFile file(images_ + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes));
  }
  QFont font;
  QStringList dates, germanDates, sizes, germanSizes, cut;
  bool allColumnsShown = false;
  auto seen = AnswerFileDialog({}, [&](QFileDialog* dialog) {
    font = dialog->font();
    ChooseFilter(dialog, 4);
    ListedFiles(dialog, 9);
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(view->font());
    // Qt's item views leave this margin on either side of a text, so it counts towards the room
    // needed. With a style margin of 2, for example, a text needs 2 * (2 + 1) = 6 pixels more than
    // its own width.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    int shown = 0;
    for (int column = 0; column < header->count(); ++column) {
      const QString title = model->headerData(column, Qt::Horizontal).toString();
      const int room = header->sectionSize(column);
      // Hidden columns take no room and must not count towards the total width.
      shown += header->isSectionHidden(column) ? 0 : room;
      if (QFontMetrics(header->font()).horizontalAdvance(title) > room) cut << title;
      if (column == 0) continue;  // names are as long as they are
      for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        const QString text = index.data().toString();
        if (metrics.horizontalAdvance(text) + margin > room) cut << text;
        // The name in column 0 leads back to the file on disk, from which the expected date and
        // size are formatted independently of the dialog.
        const QFileInfo info(images_ + "/" +
                             model->index(row, 0, view->rootIndex()).data().toString());
        if (column == 3) {
          dates << text;
          germanDates << german.toString(info.lastModified(), QLocale::ShortFormat);
        }
        // Column 1 is the size; the folder sub is left out, as only files are compared with a
        // formatted size.
        if (column == 1 && info.isFile()) {
          sizes << text;
          germanSizes << german.formattedDataSize(info.size());
        }
      }
    }
    // If the columns together fit the viewport, all of them can be seen without scrolling
    // sideways.
    allColumnsShown = shown <= view->viewport()->width();
  });
  EXPECT_EQ(Open(), "");
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(font, window_->font());
  EXPECT_EQ(cut, QStringList()) << "texts cut at the dialog's opening size";
  EXPECT_TRUE(allColumnsShown);
  // Nine rows: the seven files from SetUp, Winterlandschaft.bmp and the folder sub. Asserted
  // first, because two empty lists would also compare equal.
  ASSERT_EQ(dates.size(), 9);
  EXPECT_EQ(dates, germanDates);
  EXPECT_EQ(sizes, germanSizes);
}

class PromptTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CreateControls();
  }

  // Blocks until the prompt closes, so AnswerPrompt has to be called first; otherwise nothing
  // would answer it.
  static QString Ask() {
    return gui::TextPrompt(QStringLiteral("GadgetID"), QStringLiteral("Bitte die GadgetID angeben"),
                           QStringLiteral("#AreaGadget"));
  }
};

TEST_F(PromptTest, ShowsTheInitialTextReadyForTyping) {
  auto seen = AnswerPrompt(std::nullopt);
  Ask();
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->title, "GadgetID");
  EXPECT_EQ(seen->message, "Bitte die GadgetID angeben");
  EXPECT_EQ(seen->size, QSize(300, 130));
  EXPECT_FALSE(seen->flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(seen->text, "#AreaGadget");
  // 11 is the length of "#AreaGadget": the cursor stands behind the last character and, with
  // nothing selected, typing adds to the text instead of replacing it.
  EXPECT_EQ(seen->cursorPosition, 11);
  EXPECT_FALSE(seen->hasSelection);
  EXPECT_TRUE(seen->fieldHasFocus);
  EXPECT_TRUE(seen->okIsDefault);
  EXPECT_TRUE(seen->modal);
  EXPECT_EQ(seen->font, window_->font()) << "the main window's controls' font";

  // The client area, not the frame, lies centred: the gaps on either side differ by a pixel
  // at most.
  const QRect screen = window_->screen()->geometry();
  const QRect& client = seen->client;
  // QRect's right edge is its last pixel, so both gaps count whole pixels. On a screen 1920 wide,
  // a client area of 300 at 810 ends at 1109 and leaves 810 on either side; an odd remainder makes
  // the gaps differ by 1.
  EXPECT_LE(std::abs((client.left() - screen.left()) - (screen.right() - client.right())), 1);
  EXPECT_LE(std::abs((client.top() - screen.top()) - (screen.bottom() - client.bottom())), 1);
}

TEST_F(PromptTest, KeepsItsSizeAndPlaceWhateverStateIsAsked) {
  QRect before;
  std::vector<std::pair<Qt::WindowStates, QRect>> after;
  AnswerPrompt(QStringLiteral("x"), [&](QDialog* dialog) {
    before = dialog->geometry();
    for (Qt::WindowStates state : {Qt::WindowFullScreen, Qt::WindowMaximized}) {
      dialog->setWindowState(state);
      // Lets the requested state take effect, if it is going to, before state and geometry are
      // read.
      QCoreApplication::processEvents();
      after.emplace_back(dialog->windowState(), dialog->geometry());
    }
  });
  EXPECT_EQ(Ask(), "x");
  // Without the count, a callback that never ran would leave the loop below nothing to check and
  // the test would pass.
  ASSERT_EQ(after.size(), 2u);
  for (const auto& [state, geometry] : after) {
    EXPECT_EQ(state, Qt::WindowNoState);
    EXPECT_EQ(geometry, before);
  }
}

TEST_F(PromptTest, OkAndEnterGiveTheTextEscapeGivesNothing) {
  struct Case {
    std::string name;
    // No value means Escape, while an empty string means that the field is emptied and confirmed.
    // TextPrompt returns an empty string for both, so its caller cannot tell them apart.
    std::optional<QString> answer;
    bool clickOk;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"Enter, unchanged", QStringLiteral("#AreaGadget"), false, "#AreaGadget"},
      {"Enter, new text", QStringLiteral("Gadget_7"), false, "Gadget_7"},
      {"Enter, emptied", QString(), false, ""},
      {"OK", QStringLiteral("Bild ä€"), true, QStringLiteral("Bild ä€")},
      {"Escape", std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto seen = AnswerPrompt(c.answer, {}, c.clickOk);
    EXPECT_EQ(Ask(), c.expected);
    // An empty result would also come from a prompt that never opened, so this makes sure it did.
    EXPECT_TRUE(seen->shown);
  }
}

TEST_F(PromptTest, MainWindowTakesNoInputMeanwhile) {
  // Both clicks happen while the prompt is open. Without it, the one on button 17 would queue a
  // control event and the one on the empty window area a left release.
  AnswerPrompt(QStringLiteral("x"), [](QDialog*) {
    MouseClick(ControlCentre(17));
    MouseClick({700, 500});
  });
  Ask();
  // Checked after the prompt has closed, so the clicks must have been dropped and not merely held
  // back until then.
  EXPECT_EQ(TakeEvents(), std::vector<gui::Event>{});
}

}  // namespace
}  // namespace gui_test

// Reusing the decoded picture between resets must show exactly what decoding the file again
// would show, also when the file changes, disappears or comes back.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "gui/gui.h"
#include "imaging/file_identity.h"
#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "tests/file_faults.h"
#include "tests/zonemap/zonemap_test.h"
#include "zonemap/for_testing.h"
#include "zonemap/internal/tint.h"

namespace {

using zonemap_test::kGadget;
using zonemap_test::kId;

using zonemap_test::WritePicture;

// What the control must show: the file decoded afresh with the current areas tinted once.
std::optional<imaging::Picture> Expected(const std::string& file, int gadget, int id, int tint) {
  std::optional<imaging::Picture> picture = imaging::ReadPicture(file.c_str()).picture;
  if (!picture) return picture;
  zonemap::TintAreas(*picture, zonemap::Region(gadget, id), zonemap::TintAmount(tint));
  return picture;
}

bool SamePixels(const imaging::Picture& a, const imaging::Picture& b) {
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.get(), a.pixels.get() + std::size_t(a.width) * a.height,
                    b.pixels.get());
}

// The pixels the control paints, as the screen would show them.
QImage Painted() {
  return gui::ControlWidget(kGadget)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A restore hands back the rectangles to repaint: each one tinted, up to 256 of them, and past
// that one over the whole picture. Either way every tinted pixel is inside them and every
// pixel comes back untinted.
TEST(PictureCacheRects, PastTwoHundredFiftySixTintedRectanglesOneCoversThePicture) {
  constexpr int kWidth = 100, kHeight = 60;
  struct Case {
    int tinted;
    int restored;
  };
  for (const Case c : {Case{1, 1}, Case{256, 256}, Case{257, 1}}) {
    SCOPED_TRACE(c.tinted);
    std::optional<imaging::Picture> shown = imaging::AllocatePicture(kWidth, kHeight, false);
    ASSERT_TRUE(shown);
    for (int i = 0; i < kWidth * kHeight; ++i) shown->pixels[i] = imaging::Rgb(i % 200, 50, 90);
    zonemap::PictureCache cache;
    cache.Keep(*shown, {});
    QRegion tinted;
    for (int i = 0; i < c.tinted; ++i) {
      // Small boxes all over the picture, each tinting the 2 x 2 pixels inside it.
      const ZonemapArea box{kGadget, kId, i % 33 * 3 - 1, i / 33 % 20 * 3 - 1, 3, 3, kZonemapBox};
      const std::vector<QRect> rects = cache.Tint(*shown, {&box}, 40);
      for (const QRect& r : rects) tinted += r;
      cache.Tinted(rects, {{box}});
    }
    const std::vector<QRect> restored = cache.Restore(*shown);
    ASSERT_EQ(int(restored.size()), c.restored);
    QRegion repainted;
    for (const QRect& r : restored) repainted += r;
    EXPECT_TRUE((tinted - repainted).isEmpty());
    if (c.tinted > 256) {
      EXPECT_EQ(restored[0], QRect(0, 0, kWidth, kHeight));
    }
    for (int i = 0; i < kWidth * kHeight; ++i)
      ASSERT_EQ(shown->pixels[i], imaging::Rgb(i % 200, 50, 90)) << i;
  }
}

class PictureReuse : public zonemap_test::ZonemapTest {
 protected:
  void SetUp() override { zonemap::SetPictureReuseForTesting(true); }
  void TearDown() override {
    zonemap::SetPictureReuseForTesting(true);
    ZonemapTest::TearDown();
  }
  // The editor's redraw after a gesture, in one step or as the two public calls.
  void Redraw() {
    if (oneStep_) {
      EXPECT_EQ(ZonemapGadget_ResetAndHighlight(kGadget, kId), 1);
    } else {
      ZonemapGadget_ResetImage(kGadget);
      ZonemapGadget_Highlight(kGadget, kId);
    }
  }
  void ExpectShown(const std::string& file) {
    std::optional<imaging::Picture> expected = Expected(file, kGadget, kId, 1);
    ASSERT_TRUE(expected);
    const imaging::Picture* shown = imaging::GetPicture(zonemap::Record(kGadget)->image);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(SamePixels(*shown, *expected));
    const QImage painted = Painted();
    for (int y = 0; y < expected->height; y += 3) {
      for (int x = 0; x < expected->width; x += 3) {
        ASSERT_EQ(painted.pixel(x, y), expected->row(y)[x] | 0xFF000000u) << x << "," << y;
      }
    }
  }
  bool oneStep_ = false;
};

// Besides gestures, now and then a second pass stacked on the first, a reset alone, or an
// area of another id: the next redraw must still show the file tinted once. The wide picture
// puts areas across the places where the kept untinted pixels are cut into pieces.
TEST_F(PictureReuse, RandomGesturesShowWhatDecodingAgainWouldShow) {
  for (const QSize size : {QSize(90, 70), QSize(2100, 24)}) {
    for (const auto& [reuse, oneStep] : {std::pair{true, false}, std::pair{false, false},
                                         std::pair{true, true}, std::pair{false, true}}) {
      SCOPED_TRACE(std::string(reuse ? "reuse" : "no reuse") + (oneStep ? ", one step" : "") +
                   ", " + std::to_string(size.width()) + " wide");
      zonemap::SetPictureReuseForTesting(reuse);
      oneStep_ = oneStep;
      QImage image(size, QImage::Format_RGB32);
      for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
          image.setPixel(x, y, qRgb(x * 2 % 256, y * 3, 200 + (x + y) % 50));
      }
      const std::string file = dir_.filePath("noise.bmp").toStdString();
      ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
      ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);

      std::mt19937 random(7);
      auto coordinate = [&](int limit) { return int(random() % (limit + 40)) - 20; };
      // Across the picture when it is narrow, else near column 0, 1024 or 2048.
      auto column = [&] {
        if (size.width() < 100) return coordinate(90);
        return 1024 * int(random() % 3) + coordinate(40) - 30;
      };
      for (int step = 0; step < 80; ++step) {
        const unsigned what = random() % 8;
        if (what == 4) {
          ZonemapGadget_Highlight(kGadget, kId);
        } else if (what == 5) {
          ZonemapGadget_ResetImage(kGadget);
        } else if (what == 6) {
          ZonemapGadget_AddArea(kGadget, 7, column(), coordinate(70), 30, 30, kZonemapBox,
                                kZonemapDefaultRadius);
        } else if (what == 7 && !zonemap::Areas().empty()) {
          zonemap::Areas().push_back(zonemap::Areas().front());  // the same shape twice
        } else if (what < 2 || zonemap::Areas().empty()) {
          ZonemapGadget_AddArea(kGadget, kId, column(), coordinate(70), coordinate(40) - 5,
                                coordinate(40) - 5, int(random() % 2), int(random() % 25));
        } else {
          auto it = std::next(zonemap::Areas().begin(), long(random() % zonemap::Areas().size()));
          if (what == 2) {
            it->x += coordinate(20);
            it->y += coordinate(20);
          } else {
            ZonemapGadget_DeleteArea(&*it);
          }
        }
        Redraw();
        ExpectShown(file);
      }
      ZonemapGadget_Free(kGadget);
      ZonemapGadget_ClearAreas();
    }
  }
}

// Whatever the public calls did to the picture since the last gesture, the one step after
// the next gesture shows the file with the current areas tinted once.
TEST_F(PictureReuse, OneStepFollowsWhatThePublicCallsDid) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"nothing", [] {}},
      {"a reset alone", [] { ZonemapGadget_ResetImage(kGadget); }},
      {"a second pass", [] { ZonemapGadget_Highlight(kGadget, kId); }},
      {"a pass of another id", [] { ZonemapGadget_Highlight(kGadget, 7); }},
      {"a reset and a pass",
       [] {
         ZonemapGadget_ResetImage(kGadget);
         ZonemapGadget_Highlight(kGadget, kId);
       }},
      {"a reset and a pass of another id",
       [] {
         ZonemapGadget_ResetImage(kGadget);
         ZonemapGadget_Highlight(kGadget, 7);
       }},
  };
  oneStep_ = true;
  const std::string file = WritePicture(dir_, "a.bmp", 60, 50);
  for (const auto& [name, calls] : cases) {
    SCOPED_TRACE(name);
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
    ZonemapGadget_AddArea(kGadget, kId, 5, 5, 20, 20, kZonemapBox, kZonemapDefaultRadius);
    ZonemapGadget_AddArea(kGadget, kId, 40, 30, 0, 0, kZonemapCircle, 8);
    ZonemapGadget_AddArea(kGadget, 7, 10, 30, 30, 15, kZonemapBox, kZonemapDefaultRadius);
    Redraw();
    calls();
    zonemap::Areas().front().x += 7;
    Redraw();
    ExpectShown(file);
    ZonemapGadget_Free(kGadget);
  }
}

// A change to the shown file between two gestures, and what the next reset shows.
struct FileChange {
  const char* name;
  // Changes `file`, which lies in `dir` and holds 40 x 30 pixels of 0x0A141E.
  std::function<void(const QTemporaryDir& dir, const std::string& file)> change;
  // The colour the file holds after the change; nothing when it is gone and no picture shows.
  std::optional<std::uint32_t> colour;
  // Timestamps that do not move with the change, as on a file system whose clock moves in
  // steps (a few milliseconds, or seconds): only the bytes tell the two versions apart.
  bool keepTimestamps = false;
  // Puts a file that is gone back, to be shown again.
  std::function<void(const std::string& file)> bringBack = {};
};

void PrintTo(const FileChange& change, std::ostream* out) {
  *out << change.name;
}

class FileChanges : public PictureReuse, public testing::WithParamInterface<FileChange> {
 protected:
  void TearDown() override {
    file_faults::Clear();
    PictureReuse::TearDown();
  }
};

TEST_P(FileChanges, TheNextResetShowsTheFileAsItIsNow) {
  const FileChange& c = GetParam();
  const std::string file = WritePicture(dir_, "a.bmp", 40, 30, QColor(10, 20, 30));
  if (c.keepTimestamps) file_faults::KeepTimestamps(file);
  ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
  ZonemapGadget_AddArea(kGadget, kId, 5, 5, 10, 10, kZonemapBox, kZonemapDefaultRadius);
  Redraw();
  ExpectShown(file);

  c.change(dir_, file);
  ASSERT_FALSE(HasFatalFailure());
  Redraw();
  if (c.colour) {
    ExpectShown(file);
    EXPECT_EQ(imaging::ReadPixelForTesting(zonemap::Record(kGadget)->image, 0, 0), *c.colour);
  } else {
    EXPECT_EQ(zonemap::Record(kGadget)->image, 0);
    EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(40, 30));
    EXPECT_EQ(Painted().pixel(20, 20), Painted().pixel(1, 1));  // nothing drawn: all background
  }
  if (c.bringBack) {
    c.bringBack(file);
    ASSERT_FALSE(HasFatalFailure());
    Redraw();
    ExpectShown(file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PictureReuse, FileChanges,
    testing::Values(
        // Same size, new content, written in place: the modification time tells.
        FileChange{"rewritten_in_place",
                   [](const QTemporaryDir& dir, const std::string&) {
                     WritePicture(dir, "a.bmp", 40, 30, QColor(200, 100, 50));
                   },
                   0xC86432u},
        FileChange{"replaced_under_its_name",
                   [](const QTemporaryDir& dir, const std::string& file) {
                     const std::string other = WritePicture(dir, "b.bmp", 40, 30, QColor(1, 2, 3));
                     ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
                     ASSERT_TRUE(QFile::rename(QString::fromStdString(other),
                                               QString::fromStdString(file)));
                   },
                   0x010203u},
        // Same size, same inode, new content, and an identity that did not move.
        FileChange{"rewritten_within_one_timestamp_step",
                   [](const QTemporaryDir& dir, const std::string& file) {
                     const std::optional<imaging::FileIdentity> before =
                         imaging::Identify(file.c_str());
                     WritePicture(dir, "a.bmp", 40, 30, QColor(200, 100, 50));
                     ASSERT_EQ(imaging::Identify(file.c_str()), before);
                   },
                   0xC86432u, /*keepTimestamps=*/true},
        // The control shows no picture until the file comes back.
        FileChange{"deleted_then_back",
                   [](const QTemporaryDir&, const std::string& file) {
                     const QString path = QString::fromStdString(file);
                     ASSERT_TRUE(QFile::copy(path, path + ".saved"));
                     ASSERT_TRUE(QFile::remove(path));
                   },
                   std::nullopt, false,
                   [](const std::string& file) {
                     const QString path = QString::fromStdString(file);
                     ASSERT_TRUE(QFile::rename(path + ".saved", path));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Collects the regions a widget is asked to paint.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// The two calls restore and repaint every tinted area; the one step only those that moved.
TEST_F(PictureReuse, AGestureRepaintsOnlyWhatChanged) {
  for (bool oneStep : {false, true}) {
    SCOPED_TRACE(oneStep ? "one step" : "two calls");
    oneStep_ = oneStep;
    const std::string file = WritePicture(dir_, "a.bmp", 200, 150);
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
    ZonemapGadget_AddArea(kGadget, kId, 10, 10, 20, 20, kZonemapBox, kZonemapDefaultRadius);
    ZonemapGadget_AddArea(kGadget, kId, 150, 100, 20, 20, kZonemapBox,
                          kZonemapDefaultRadius);  // stays where it is
    Redraw();
    QCoreApplication::processEvents();
    PaintSpy spy(gui::ControlWidget(kGadget));
    zonemap::Areas().front().x = 100;  // moved: the old and the new place change
    Redraw();
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.painted.contains(QRect(11, 11, 19, 19)));
    EXPECT_TRUE(spy.painted.contains(QRect(101, 11, 19, 19)));
    EXPECT_FALSE(spy.painted.contains(QPoint(60, 100)));
    EXPECT_EQ(spy.painted.contains(QPoint(160, 110)), !oneStep);
    ExpectShown(file);
    ZonemapGadget_Free(kGadget);
    ZonemapGadget_ClearAreas();
  }
}

TEST_F(PictureReuse, AScaledPictureIsNeverTakenForTheFile) {
  const std::string file = WritePicture(dir_, "a.bmp", 40, 30, QColor(10, 20, 30));
  ZonemapGadget(Use(kGadget), 300, 10, 80, 10, file, 1, 0);
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(80, 10));
  Redraw();
  EXPECT_EQ(gui::ControlWidget(kGadget)->size(), QSize(40, 30));
  ExpectShown(file);
}

// The wall clock of the reading code, moved by the tests below instead of waiting.
timespec fake_now{};
timespec FakeNow() {
  return fake_now;
}

// Overwrites bytes of the file in place: same inode, same size.
void OverwriteAt(const std::string& path, long offset, const QByteArray& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fseek(file, offset, SEEK_SET), 0);
  EXPECT_EQ(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file),
            std::size_t(bytes.size()));
  std::fclose(file);
}

class FileChecks : public PictureReuse {
 protected:
  void SetUp() override {
    PictureReuse::SetUp();
    imaging::SetWallClockForTesting(FakeNow);
  }
  void TearDown() override {
    imaging::SetWallClockForTesting(nullptr);
    file_faults::Clear();
    PictureReuse::TearDown();
  }
  // Sets the clock `seconds` after the file's last change.
  static void ClockAfterChange(const std::string& file, int seconds) {
    const std::optional<imaging::FileIdentity> identity = imaging::Identify(file.c_str());
    ASSERT_TRUE(identity);
    fake_now = identity->changed;
    fake_now.tv_sec += seconds;
  }
  void Show(const std::string& file) {
    ZonemapGadget(Use(kGadget), 300, 10, 0, 0, file, 1, 0);
    ZonemapGadget_AddArea(kGadget, kId, 5, 5, 10, 10, kZonemapBox, kZonemapDefaultRadius);
    Redraw();
    ExpectShown(file);
  }
  static std::uint32_t BottomLeft() {
    const ZonemapControl* record = zonemap::Record(kGadget);
    return imaging::ReadPixelForTesting(record->image, 0,
                                        imaging::PictureHeight(record->image) - 1);
  }
};

// A file system whose timestamps did not move with a same-size rewrite. A version read within
// two seconds of its last change, by the clock when the reading began, is checked by its
// bytes at every gesture; a rewrite behind the position of such a check, while the clock
// passes the two seconds, is still seen at the next one. Rewritten nowhere, the check stops
// once a reading begins late enough, and the picture is then reused without reading.
TEST_F(FileChecks, ARewriteThatLeavesTimestampsIsSeenByItsBytes) {
  enum class When { kBeforeTheCheck, kBehindTheCheck, kNever };
  const struct {
    const char* name;
    When when;
  } cases[] = {{"before the check", When::kBeforeTheCheck},
               {"during the check, behind it", When::kBehindTheCheck},
               {"never", When::kNever}};
  // Bottom rows first in the file, after the 54-byte header: well within the first piece read.
  const QByteArray rewrite(30000, '\x50');
  const std::uint32_t oldBottom = 0x0A141Eu, newBottom = 0x505050u;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WritePicture(dir_, "racy.bmp", 200, 150, QColor(10, 20, 30));
    ASSERT_GT(QFileInfo(QString::fromStdString(file)).size(), 1 << 16);  // more than one piece
    file_faults::KeepTimestamps(file);
    ClockAfterChange(file, 0);
    Show(file);

    const auto change = [&] { OverwriteAt(file, 54, rewrite); };
    if (c.when == When::kBeforeTheCheck) {
      change();
    } else {
      // Past the first piece: the change lands behind the reading, and the clock moves on.
      file_faults::BeforeReadAt(file, std::size_t{1} << 16, [&] {
        if (c.when == When::kBehindTheCheck) change();
        fake_now.tv_sec += 3;
      });
      file_faults::KeepTimestamps(file);
    }
    Redraw();
    if (c.when != When::kBehindTheCheck) ExpectShown(file);
    Redraw();
    ExpectShown(file);
    EXPECT_EQ(BottomLeft(), c.when == When::kNever ? oldBottom : newBottom);
    if (c.when == When::kNever) {
      EXPECT_EQ(file_faults::Changes(), 1);
      file_faults::BeforeReadAt(
          file, 0, [] {}, /*every=*/true);
      Redraw();
      EXPECT_EQ(file_faults::Changes(), 0) << "read the file again";
    }
    ZonemapGadget_Free(kGadget);
    file_faults::Clear();
  }
}

// A gesture looks at its file once, also where the pass shown is not known and the picture is
// restored and tinted whole: a version read just after its last change costs one reading of
// what its decoders read, here the whole small file.
TEST_F(FileChecks, AGestureLooksAtTheFileOnce) {
  oneStep_ = true;
  for (const bool stacked : {false, true}) {
    SCOPED_TRACE(stacked ? "passes stacked" : "one pass shown");
    const std::string file = WritePicture(dir_, "looked.bmp", 200, 150);
    ClockAfterChange(file, 0);
    Show(file);
    if (stacked) ZonemapGadget_Highlight(kGadget, kId);
    file_faults::Watch(file);
    zonemap::Areas().front().x += 7;
    Redraw();
    EXPECT_EQ(file_faults::BytesRead(),
              std::uint64_t(QFileInfo(QString::fromStdString(file)).size()));
    ExpectShown(file);
    ZonemapGadget_Free(kGadget);
    ZonemapGadget_ClearAreas();
    file_faults::Clear();
  }
}

// stat() on the path answers with attributes cached before the file changed, while opening
// it and fstat() see the new file: the next gesture shows the new picture.
TEST_F(FileChecks, AttributesCachedForThePathDoNotHideAChange) {
  const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
      {"rewritten, same size",
       [&](const std::string&) { WritePicture(dir_, "cached.bmp", 40, 30, QColor(80, 80, 80)); }},
      {"rewritten, another size",
       [&](const std::string&) { WritePicture(dir_, "cached.bmp", 50, 30, QColor(80, 80, 80)); }},
      {"renamed over",
       [&](const std::string& file) {
         const std::string other = WritePicture(dir_, "other.bmp", 40, 30, QColor(80, 80, 80));
         ASSERT_EQ(std::rename(other.c_str(), file.c_str()), 0);
       }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    const std::string file = WritePicture(dir_, "cached.bmp", 40, 30, QColor(10, 20, 30));
    ClockAfterChange(file, 100);  // long ago: the identity alone tells
    Show(file);
    file_faults::KeepStatOfPath(file);
    change(file);
    Redraw();
    ExpectShown(file);
    EXPECT_EQ(BottomLeft(), 0x505050u);
    ZonemapGadget_Free(kGadget);
    file_faults::Clear();
  }
}

}  // namespace

// Gesture latency: from handing the release to the event handling to the picture control
// holding the new picture with the changed region repainted.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/control_numbers.h"
#include "bench/figures.h"
#include "bench/offscreen_editor.h"
#include "bench/processes.h"
#include "gui/gui.h"
#include "imaging/file_identity.h"

namespace bench {
namespace {

constexpr int kUserLines = 40000;

// A gesture that did not do its work (add or delete its area with the picture shown, paint
// its outline) would be fast for nothing: its figure counts as not measured.
std::string Met(Report& report, bool goal, bool worked) {
  if (worked) return bench::Met(goal);
  report.Fail("a gesture did not do its work");
  return "NO (a gesture did not do its work)";
}

void Describe(const std::string& what, const CycleTimes& t) {
  Detail(what + ": create " + Summary(t.create));
  Detail(what + ": delete " + Summary(t.remove));
  Detail(what + ": the last create painted " + std::to_string(t.paints) + " time(s), " +
         std::to_string(t.paintedPixels) + " pixels of the part inside the window");
}

// Rounds of both paths, so that a change in the machine's load touches each alike: our
// path 40 times and the literal one twice a round, each after loading the picture afresh.
void Latency(OffscreenEditor& editor, const TestPicture& picture, Report& report) {
  const std::string name = picture.format == Format::Png ? "PNG" : "JPEG";
  Detail(picture.Describe());
  CycleTimes ours, literal;
  for (int round = 0; round < 5; ++round) {
    if (!editor.Load(picture.path, true)) return report.Fail("the picture did not load");
    ours.Append(editor.CreateDelete(kSmallBox, 2, 40));
    if (!editor.Load(picture.path, false)) return report.Fail("the picture did not load");
    literal.Append(editor.CreateDelete(kSmallBox, 0, 2));
  }
  Describe("ours   ", ours);
  Describe("literal", literal);

  const double oursMs = ours.create.Wall(), literalMs = literal.create.Wall();
  const double speedUp = literalMs / oursMs;
  if (speedUp < 1.5) Detail("reuse on and off take about the same time: no fast path at work");
  report.Add({"create 100x100 box, 24 MP " + name + ", 20 areas", WithCpu(ours.create),
              "literal path " + Ms(literalMs), Fixed(speedUp, 0) + "x faster",
              "≤ 2 ms and ≥ 50x faster",
              Met(report, oursMs <= 2 && speedUp >= 50, ours.kept && literal.kept)});
}

void Scaling(OffscreenEditor& editor, TestPictures& pictures, Report& report) {
  Section("Scaling: the same gesture on 1, 12, 24 and 48 megapixels (JPEG, reuse on)");
  const std::pair<int, int> sizes[] = {{1224, 816}, {4242, 2828}, {kWidth, kHeight}, {8484, 5656}};
  std::vector<const TestPicture*> scaled;
  for (const auto& [w, h] : sizes) {
    scaled.push_back(pictures.Get(Format::Jpeg, w, h));
    if (!scaled.back()) return report.Fail("a test picture could not be written");
  }
  // Rounds over all sizes, so that a change in the machine's load touches each size alike.
  std::vector<Samples> samples(scaled.size());
  bool kept = true;
  for (int round = 0; round < 8; ++round) {
    for (std::size_t i = 0; i < scaled.size(); ++i) {
      if (!editor.Load(scaled[i]->path, true)) return report.Fail("a picture did not load");
      const CycleTimes cycles = editor.CreateDelete(kSmallBox, 2, 10);
      samples[i].Append(cycles.create);
      kept = kept && cycles.kept;
    }
  }
  std::vector<double> medians;
  std::string ours;
  for (std::size_t i = 0; i < scaled.size(); ++i) {
    Detail(Fixed(double(scaled[i]->pixels()) / 1e6, 0) + " MP: create " + Summary(samples[i]));
    medians.push_back(samples[i].Wall());
    ours += (ours.empty() ? "" : " / ") + Fixed(medians.back(), 2);
  }
  const auto [low, high] = std::minmax_element(medians.begin(), medians.end());
  const double ratio = *high / *low;
  report.Add({"same gesture at 1 / 12 / 24 / 48 MP", ours + " ms", "its fastest size",
              Fixed(ratio, 2) + " (largest / smallest)", "≤ 2", Met(report, ratio <= 2, kept)});
}

// One copy of a picture's pixels from one buffer into another, both already in memory.
Samples Copies(std::size_t bytes) {
  std::unique_ptr<std::uint8_t[]> from(new std::uint8_t[bytes]), to(new std::uint8_t[bytes]);
  std::memset(from.get(), 1, bytes);
  std::memset(to.get(), 0, bytes);
  const Samples copies = Sample(9, [&] {
    const Stopwatch stopwatch;
    std::memcpy(to.get(), from.get(), bytes);
    asm volatile("" : : "r"(to.get()) : "memory");  // the copy must happen
    return stopwatch.Read();
  });
  Detail("memcpy of " + Fixed(double(bytes) / 1e6, 0) + " MB: " + Summary(copies));
  return copies;
}

void WholePicture(OffscreenEditor& editor, TestPictures& pictures, Report& report) {
  Section("Worst case: one box covering the whole 24 MP picture (reuse on)");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture || !editor.Load(picture->path, true)) return report.Fail("the picture did not load");
  // The first one after the load also commits the memory that keeps the untinted pixels.
  const CycleTimes first =
      editor.CreateDelete(WholePictureBox(picture->width, picture->height), 0, 1);
  Detail("first create after the load: " + Summary(first.create));
  const CycleTimes t = editor.CreateDelete(WholePictureBox(picture->width, picture->height), 0, 7);
  Describe("ours", t);
  const Samples copies = Copies(picture->pixels() * 4);
  const double ratio = t.create.Wall() / copies.Wall();
  Detail("delete / memcpy " + Fixed(t.remove.Wall() / copies.Wall(), 2));
  report.Add({"box covering the whole 24 MP picture", WithCpu(t.create),
              "memcpy of its pixels " + Ms(copies.Wall()), Fixed(ratio, 2) + "x", "≤ 2x",
              Met(report, ratio <= 2, t.kept && first.kept)});
}

// The outline, the label with the numbers and the loupe following the mouse: moves of a drag
// that grows a box and then a circle from the same press, each handed to the event handling
// and repainted before the next.
void DragOutline(OffscreenEditor& editor, TestPictures& pictures, Report& report) {
  Section(
      "Outline, label and loupe while dragging on 24 MP (JPEG, reuse on): mouse move to repaint");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture || !editor.Load(picture->path, true)) return report.Fail("the picture did not load");
  Samples box, circle;
  std::int64_t pixels = 0;
  for (int round = 0; round < 5; ++round) {
    for (int shape : {editor::kBoxOption, editor::kCircleOption}) {
      Samples& samples = shape == editor::kBoxOption ? box : circle;
      editor.Mode(shape);
      editor.Mode(editor::kCreateOption);
      editor.Press({40, 40});
      OffscreenEditor::Flush();
      for (int step = 1; step <= 40; ++step) {
        samples.Add(editor.TimedMove({40 + 3 * step, 40 + 2 * step}));
        pixels = std::max(pixels, editor.probe().pixels);
      }
      // Ended without a release, which would add an area: a fresh press replaces the gesture.
    }
  }
  editor.Mode(editor::kBoxOption);
  // What the moves are spared: repainting all of the picture that the window shows.
  const Samples whole = Sample(20, [] {
    const Stopwatch stopwatch;
    gui::RepaintPicture(editor::kPictureControl,
                        QRect(0, 0, 800 - editor::kPictureX, 600 - editor::kPictureY));
    OffscreenEditor::Flush();
    return stopwatch.Read();
  });
  Detail("box outline, label and loupe: " + Summary(box));
  Detail("circle outline, label and loupe: " + Summary(circle));
  Detail("the largest repaint of one move covered " + std::to_string(pixels) + " pixels");
  const double median = std::max(box.Wall(), circle.Wall());
  Detail("repaint of the whole visible picture: " + Summary(whole));
  report.Add({"mouse move to repaint while dragging on 24 MP",
              "box " + WithCpu(box) + ", circle " + Ms(circle.Wall()),
              "whole visible picture repainted " + Ms(whole.Wall()),
              Fixed(median / whole.Wall(), 2) + "x", "≤ 1 ms median",
              Met(report, median <= 1, pixels > 0)});
}

// Writes the whole file in place, as most programs save: truncated, then written.
bool Rewrite(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Another program that appends a byte to the file every 5 ms, as a download or a log-like
// writer does: a child process, until it is killed. It calls nothing but the system.
pid_t StartAppending(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const timespec pause{0, 5'000'000};
  while (fd >= 0 && ::write(fd, "", 1) == 1) ::nanosleep(&pause, nullptr);
  ::_exit(1);
}

// The wall clock of the reading code a day ahead: every file changed long ago.
timespec DayLater() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += 24 * 3600;
  return now;
}

// The create gesture right after its picture file changed, so that it reads the file again:
// after a rewrite long enough ago for the file's identity to tell (the clock moved a day
// on), right after a rewrite (the bytes read are read again and compared), and while another
// program appends to the file (its identity changes during every reading).
void ChangingFile(OffscreenEditor& editor, TestPictures& pictures, Report& report) {
  Section("Gestures on a 24 MP JPEG whose file changes (reuse on): release to repaint");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture) return report.Fail("a test picture could not be written");
  QFile original(QString::fromStdString(picture->path));
  if (!original.open(QIODevice::ReadOnly)) return report.Fail("the picture could not be read");
  const QByteArray bytes = original.readAll();
  const std::string path = picture->path + ".changing.jpg";
  if (!Rewrite(path, bytes) || !editor.Load(path, true))
    return report.Fail("the picture did not load");
  enum Change { kLongAgo, kJustNow, kAppended };
  const char* const names[] = {"after one rewrite ", "right after a rewrite", "while appended to"};
  Samples samples[3];
  bool kept = true;
  for (int round = 0; round < 3; ++round) {
    for (const Change change : {kLongAgo, kJustNow, kAppended}) {
      imaging::SetWallClockForTests(change == kLongAgo ? DayLater : nullptr);
      const pid_t appender = change == kAppended ? StartAppending(path) : -1;
      for (int rep = 0; rep < 4; ++rep) {
        if (change != kAppended && !Rewrite(path, bytes)) return report.Fail("could not rewrite");
        const CycleTimes cycle = editor.CreateDelete(kSmallBox, 0, 1);
        samples[change].Append(cycle.create);
        kept = kept && cycle.kept;
      }
      if (appender > 0) Kill(appender);
    }
  }
  imaging::SetWallClockForTests(nullptr);
  for (const Change change : {kLongAgo, kJustNow, kAppended})
    Detail(std::string(names[change]) + ": create " + Summary(samples[change]));
  Rewrite(path, bytes);
  std::remove(path.c_str());

  const double baseline = samples[kLongAgo].Wall();
  for (const Change change : {kJustNow, kAppended}) {
    const double ratio = samples[change].Wall() / baseline;
    report.Add({std::string("create box on 24 MP JPEG ") +
                    (change == kJustNow ? "right after its file was rewritten"
                                        : "while its file is appended to every 5 ms"),
                WithCpu(samples[change]),
                "the same after one rewrite " + WithCpu(samples[kLongAgo]), Fixed(ratio, 2) + "x",
                "≤ 3x", Met(report, ratio <= 3, kept)});
  }
}

// A move with much of the user's text in the code editor against the same move with only the
// areas' lines there: the area's line is found without reading the text around it.
void UserText(OffscreenEditor& editor, TestPictures& pictures, Report& report) {
  Section("Moving an area with the user's text in the code editor (1 MP JPEG): release to repaint");
  const TestPicture* picture = pictures.Get(Format::Jpeg, 1224, 816);
  if (!picture || !editor.Load(picture->path, true)) return report.Fail("the picture did not load");
  editor.Gesture(editor::kCreateOption, kSmallBox.from, kSmallBox.to);
  QTextDocument* code = gui::CodeEditorWidget(editor::kCodeEditor)->document();
  const int lines = code->blockCount();
  QString text;
  for (int i = 0; i < kUserLines; ++i)
    text += QStringLiteral("// a line of the user's, %1\n").arg(i);
  Samples few, many;
  bool written = true;
  QPoint at = kSmallBox.inside;
  const auto move = [&](Samples& samples) {
    for (int rep = 0; rep < 10; ++rep) {
      const QString before = code->lastBlock().text();
      const QPoint to = at + QPoint(rep % 2 ? -1 : 1, 0);
      samples.Add(editor.Gesture(editor::kMoveOption, at, to));
      written = written && code->lastBlock().text() != before;
      at = to;
    }
  };
  for (int round = 0; round < 3; ++round) {
    move(few);
    // Pasted above the areas' lines, as the code editor inserts it: plain.
    QTextCursor(code).insertText(text, QTextCharFormat());
    move(many);
    QTextCursor all(code);
    all.setPosition(0);
    all.setPosition(int(text.size()), QTextCursor::KeepAnchor);
    all.removeSelectedText();
  }
  Detail(std::to_string(lines) + " lines of areas: move " + Summary(few));
  Detail(std::to_string(kUserLines) + " more lines of the user's: move " + Summary(many));
  const double ratio = many.Wall() / few.Wall();
  report.Add({"move an area with " + std::to_string(kUserLines) + " lines of the user's text",
              WithCpu(many),
              "with the " + std::to_string(lines) + " lines of the areas " + Ms(few.Wall()),
              Fixed(ratio, 2) + "x", "≤ 1.5x", Met(report, ratio <= 1.5, written)});
}

}  // namespace

void GestureFigures(TestPictures& pictures, Report& report) {
  Section("Gesture latency: 100 x 100 box created on 24 MP with 20 areas, release to repaint");
  OffscreenEditor editor;
  for (Format format : {Format::Png, Format::Jpeg}) {
    const TestPicture* picture = pictures.Get(format, kWidth, kHeight);
    if (!picture) return report.Fail("a test picture could not be written");
    Latency(editor, *picture, report);
  }
  Scaling(editor, pictures, report);
  WholePicture(editor, pictures, report);
  DragOutline(editor, pictures, report);
  ChangingFile(editor, pictures, report);
}

void LineFigures(TestPictures& pictures, Report& report) {
  OffscreenEditor editor;
  UserText(editor, pictures, report);
}

}  // namespace bench

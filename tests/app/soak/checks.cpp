/*
 * Compares the editor's state, code text, shown picture and painted control with what a model
 * predicts for them. The checks return nothing: a difference goes to Violation, which fills
 * violation_ and ends the check that found it. CheckPicture weighs the cost to choose between all
 * pixels and a sample, and now and then hands its expected pixels to CheckPainted, which reads
 * them back from the widget. ShowsModel makes the full comparison too, but answers with a bool and
 * records nothing.
 */
#include "gui/for_testing.h"
#include "tests/app/soak/soak.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/code_lines.h"
#include "imaging/store.h"

namespace soak {

using namespace editor;

void Soak::CheckState() {
  const zonemap::AreaList& areas = zonemap::Areas();
  // Equal sizes come first, because the loop below uses a position in the list as an index into
  // the model.
  if (areas.size() != model_.areas.size())
    return Violation("the list holds " + std::to_string(areas.size()) + " areas, expected " +
                     std::to_string(model_.areas.size()));
  std::size_t k = 0;
  for (const ZonemapArea& a : areas) {
    const ZonemapArea& e = model_.areas[k].area;
    if (app_test::Fields(a) != app_test::Fields(e))
      return Violation("area " + std::to_string(k) + " differs from the model");
    ++k;
  }
  // Compared by address, so a pointer to an area that has left the list is noticed without reading
  // through it.
  if (state_.selected && std::none_of(areas.begin(), areas.end(),
                                      [&](const ZonemapArea& a) { return &a == state_.selected; }))
    return Violation("the selection points at an area that is not in the list");
  if (state_.dragging != model_.dragging) return Violation("the drag flag differs from the model");
  // The model keeps the selection as a position, negative for none, and it becomes the address of
  // that list element here. Outside a drag the editor must hold a null pointer and the index -1.
  const ZonemapArea* expectedSelection = model_.dragging && model_.selected >= 0
                                             ? &*std::next(areas.begin(), model_.selected)
                                             : nullptr;
  if (state_.selected != expectedSelection ||
      state_.selectedIndex != (model_.dragging ? model_.selected : -1))
    return Violation("the selection differs from the model");
  if (model_.dragging && state_.press != model_.press) return Violation("the press point differs");
  if (state_.gadgetName != model_.gadget) return Violation("the gadget name differs");
  if (state_.areaIdText != model_.areaId) return Violation("the area ID text differs");
  if (gui::ControlText(kAreaIdField) != model_.fieldText)
    return Violation("the area ID field does not hold the text set into it");
  // Lines on screen are the text's lines: no break inside a line.
  const QString plain = code_->toPlainText();
  // Empty text counts as no lines; "a\nb" has one line feed and counts as two.
  if (CodeEditor_LineCount(code_) != (plain.isEmpty() ? 0 : int(plain.count(u'\n')) + 1))
    return Violation("the code editor holds a line break that is no line of its text");
  if (!model_.dragging && gui::PictureDragViewForTesting(kPictureControl).outline != gui::Outline{})
    return Violation("an outline is shown without a gesture");
  // No line belongs to two areas.
  std::vector<int> paired;
  for (int k = 0; k < int(model_.areas.size()); ++k) {
    const int line = state_.lines->Line(k);
    // A negative line means that the area has none, so several areas may share that value.
    if (line < 0) continue;
    if (std::find(paired.begin(), paired.end(), line) != paired.end())
      return Violation("line " + std::to_string(line) + " belongs to two areas");
    paired.push_back(line);
  }
  if (model_.edited) return;
  for (int k = 0; k < int(model_.areas.size()); ++k) {
    if (state_.lines->Line(k) != model_.prefixLines + k)
      return Violation("area " + std::to_string(k) + " is not paired with line " +
                       std::to_string(model_.prefixLines + k));
  }
  const int lines = CodeEditor_LineCount(code_);
  if (lines != model_.prefixLines + int(model_.areas.size()))
    return Violation("the editor holds " + std::to_string(lines) + " lines for " +
                     std::to_string(model_.prefixLines) + " earlier lines and " +
                     std::to_string(model_.areas.size()) + " areas");
  if (code_->toPlainText() != model_.ExpectedText())
    return Violation("the code editor's text differs from the model");
}

// Builds the expected text from `before` and the gesture's outcome, then compares it whole, so a
// change to an unrelated line shows up too. `line` is the area's line within `before`.
void Soak::CheckGestureText(Outcome outcome, const QString& before, int line) {
  const QString after = code_->toPlainText();
  QStringList lines = before.split(u'\n');
  QString expected = before;
  switch (outcome) {
    case Outcome::kCreated:
      expected = (before.isEmpty() ? QString() : before + u'\n') + model_.areas.back().line;
      break;
    case Outcome::kMoved:
    case Outcome::kDeleted:
      // An area without a line leaves the text as it was, whether it is moved or deleted.
      if (line < 0) break;
      if (line >= lines.size()) return Violation("the area's line is past the text's end");
      if (outcome == Outcome::kDeleted) {
        lines.removeAt(line);
      } else {
        // What stands before and after the new line is what stood at the start and the end
        // of the old one.
        const QString written = model_.areas[std::size_t(model_.lastSelected)].line;
        const QStringList now = after.split(u'\n');
        const QString old = lines[line];
        // The new text may have fewer lines than the old, hence the bound before indexing.
        const QString moved = line < now.size() ? now[line] : QString();
        const qsizetype at = moved.indexOf(written);
        // What surrounds the new line must be a prefix and a suffix of the old line that do not
        // overlap in it. With the old line "aba", a rest of "ab" before and "ba" after passes the
        // first two tests, but its 4 characters exceed the 3 available.
        if (at < 0 || !old.startsWith(moved.left(at)) ||
            !old.endsWith(moved.mid(at + written.size())) ||
            moved.size() - written.size() > old.size())
          return Violation("the moved area's line \"" + moved.toStdString() +
                           "\" is not its old line \"" + old.toStdString() +
                           "\" with the new line in place of a part of it");
        // The accepted line is taken over as it stands, so the comparison at the end decides about
        // all the other lines.
        lines[line] = moved;
      }
      expected = lines.join(u'\n');
      break;
    case Outcome::kMissed:
      break;
  }
  if (after != expected)
    Violation("the gesture changed the code editor's text to \"" + after.toStdString() +
              "\", expected \"" + expected.toStdString() + "\"");
}

// What the control should show: the untinted file content, with every current area
// tinted once after a highlight pass. Compares every pixel, or a sample when that is dear.
void Soak::CheckPicture() {
  const ZonemapControl* record = zonemap::Record(kPictureControl);
  if (!model_.loaded) {
    if (record) Violation("a picture control exists before any load");
    return;
  }
  if (!record) return Violation("no picture control after a load");
  const imaging::Picture* shown = imaging::GetPicture(record->image);
  if (model_.shown->none()) {
    if (shown) Violation("a picture is shown although its file holds none");
    return;
  }
  if (!shown) return Violation("no picture is shown although the file holds one");
  if (shown->width != model_.shown->width || shown->height != model_.shown->height)
    return Violation("the picture shown is " + std::to_string(shown->width) + "x" +
                     std::to_string(shown->height) + ", its file holds " +
                     std::to_string(model_.shown->width) + "x" +
                     std::to_string(model_.shown->height));
  const QSize size(model_.shown->width, model_.shown->height);
  // Counts the picture's pixels plus the candidate pixels of each area, so overlapping areas add
  // up. A 400x300 picture costs 120000 even without areas, which is already too much for a full
  // comparison on each call.
  std::int64_t cost = std::int64_t(size.width()) * size.height();
  for (const ShadowArea& a : model_.areas) {
    const QRect c = Candidates(a.area, size);
    cost += std::int64_t(c.width()) * c.height();
  }
  ++pictureChecks_;
  const bool full = cost < 120000 || pictureChecks_ % 16 == 0;
  // Each 64th check is also a 16th one, so the shown pixels have passed the full comparison before
  // the painted ones are looked at.
  const bool grab = pictureChecks_ % 64 == 0 && model_.shown->opaque && cost < 400000;
  if (full || grab) {
    const std::vector<std::uint32_t> expected = model_.ExpectedPixels();
    ++stats_.fullPictureChecks;
    if (!std::equal(expected.begin(), expected.end(), shown->pixels.get())) {
      const auto at = std::mismatch(expected.begin(), expected.end(), shown->pixels.get());
      // The offset runs row by row: in a picture 200 wide, 450 is column 50 of row 2.
      const auto i = std::size_t(at.first - expected.begin());
      return Violation(
          PixelMessage(int(i % size.width()), int(i / size.width()), *at.second, *at.first));
    }
    if (grab) CheckPainted(expected);
    return;
  }
  // The first 64 points fall anywhere in the picture, and point 64 + k belongs to area k. If that
  // area has no candidate pixels, its point stays a random one.
  for (int n = 0; n < 64 + int(model_.areas.size()); ++n) {
    QPoint p(random_.Uniform(0, size.width() - 1), random_.Uniform(0, size.height() - 1));
    if (n >= 64) {  // one point near each area
      const QRect c = Candidates(model_.areas[std::size_t(n - 64)].area, size);
      if (!c.isEmpty())
        p = QPoint(random_.Uniform(c.left(), c.right()), random_.Uniform(c.top(), c.bottom()));
    }
    const std::uint32_t expected = model_.ExpectedPixel(p);
    const std::uint32_t actual = shown->row(p.y())[p.x()];
    if (actual != expected) return Violation(PixelMessage(p.x(), p.y(), actual, expected));
  }
}

// What the control paints, through Qt, against the expected pixels.
void Soak::CheckPainted(const std::vector<std::uint32_t>& expected) {
  // The picture as painted, without the outline that marks the caret's area.
  const gui::Outline mark = gui::PictureMarkForTesting(kPictureControl);
  gui::SetPictureMark(kPictureControl, {});
  const QImage painted =
      gui::ControlWidget(kPictureControl)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Put back before the first return below, so that a violation does not leave the control without
  // its mark.
  gui::SetPictureMark(kPictureControl, mark);
  if (painted.size() != QSize(model_.shown->width, model_.shown->height))
    return Violation("the control paints a picture of another size");
  ++stats_.paintChecks;
  for (int y = 0; y < painted.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
    for (int x = 0; x < painted.width(); ++x) {
      const std::uint32_t e = expected[std::size_t(y) * painted.width() + x];
      // Only the colour bytes count: the conversion to RGB32 sets the top byte to 0xFF, whatever
      // the expected pixel has there.
      if ((row[x] & 0xFFFFFFu) != (e & 0xFFFFFFu))
        return Violation("painted " + PixelMessage(x, y, row[x], e));
    }
  }
}

// Whether the control shows exactly what the model expects of `shown_`.
bool Soak::ShowsModel() const {
  const ZonemapControl* record = zonemap::Record(kPictureControl);
  const imaging::Picture* shown = record ? imaging::GetPicture(record->image) : nullptr;
  // With a picture missing on either side, the two agree only if it is missing on both. A missing
  // control record counts as no picture.
  if (!shown || model_.shown->none()) return !shown && model_.shown->none();
  if (shown->width != model_.shown->width || shown->height != model_.shown->height) return false;
  const std::vector<std::uint32_t> expected = model_.ExpectedPixels();
  return std::equal(expected.begin(), expected.end(), shown->pixels.get());
}

std::string Soak::PixelMessage(int x, int y, std::uint32_t actual, std::uint32_t expected) {
  char text[96];
  std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X", x, y, actual, expected);
  return text;
}

// A progress line for long runs: events done, time and resident memory.
void Soak::Progress(std::uint64_t done, std::chrono::steady_clock::time_point start) {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The second field is the resident size in pages, taken as 4096 bytes below: 25000 pages print
    // as 102 MB. Where the file cannot be opened or parsed, 0 is printed.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The line figure is the document's block count, which is 1 for an empty document, where
  // CheckState expects 0 lines.
  std::fprintf(stderr, "soak: %llu events, %.0f s, %ld MB resident, %d areas, %lld lines\n",
               static_cast<unsigned long long>(done), seconds, resident * 4096 / 1000000,
               int(model_.areas.size()), static_cast<long long>(code_->document()->blockCount()));
}

void Soak::Violation(const std::string& what) {
  // The first message stays, since later differences may only follow from it. An empty string
  // means that no violation was found.
  if (violation_.empty()) violation_ = what;
}

void Soak::ExpectPresses(int presses, QPoint at) {
  if (seen_.presses != presses)
    return Violation("a press at " + Describe(at) + " gave " + std::to_string(seen_.presses) +
                     " picture presses, expected " + std::to_string(presses));
  // The position is compared only when a press was expected; otherwise there is no event for it to
  // belong to.
  if (presses && seen_.pressCursor != at) Violation("a press event carries another position");
}

}  // namespace soak

// A seeded soak: random user input driven through Qt, the GUI layer's event queue and the
// editor's event handling, with the editor's invariants checked after every event.
//
// ZM_SOAK_SEED and ZM_SOAK_EVENTS choose the seed and the number of events; a failure names
// both, so that the run can be replayed. ZM_SOAK_TRACE=1 prints every step and event.
// clang-format off
//   ZM_SOAK_EVENTS=1000000 QT_QPA_PLATFORM=offscreen build/tests/app/test_app --gtest_filter='Soak.*'
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTest>

#include "app/code_lines.h"
#include "app/load_picture.h"
#include "imaging/sniff.h"
#include "tests/app/app_test.h"
#include "tests/gui/dialog_driver.h"

namespace {

using namespace editor;

constexpr std::uint64_t kDefaultSeed = 20261215;
constexpr std::uint64_t kDefaultEvents = 5000;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  return *end == '\0' ? value : fallback;
}

const QRect kClient(0, 0, 800, 600);
const QPoint kPicturePlace(kPictureX, kPictureY);

// The untinted content of one file as the picture loader reads it.
struct Reference {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top first; empty for no picture
  bool none() const { return pixels.empty(); }
  bool opaque = true;
};
using RefPtr = std::shared_ptr<const Reference>;

// Brightening by the tint rule: +40 on red, green and blue, each clamped to 1..255.
std::uint32_t Brighten(std::uint32_t p) {
  const auto c = [](std::uint32_t v) { return std::uint32_t(std::clamp(int(v) + 40, 1, 255)); };
  return (p & 0xFF000000u) | c((p >> 16) & 0xFF) << 16 | c((p >> 8) & 0xFF) << 8 | c(p & 0xFF);
}

// The radius the editor gives a circle: the distance rounded to the nearest integer,
// computed here in integers alone.
std::int32_t RoundedDistance(std::int64_t dx, std::int64_t dy) {
  const std::int64_t d2 = dx * dx + dy * dy;
  auto r = std::int64_t(std::sqrt(double(d2)));
  while (r * r > d2) --r;
  while ((r + 1) * (r + 1) <= d2) ++r;
  return std::int32_t(d2 - r * r > r ? r + 1 : r);  // d2 >= r^2 + r + 1 lies past r + 1/2
}

std::int32_t Wrap(std::int64_t value) {
  return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

// The pixels an area can cover: a superset of what zonemap::Contains accepts.
QRect Candidates(const ZonemapArea& a, QSize picture) {
  std::int64_t l, t, r, b;
  if (a.type == 0) {
    l = std::int64_t(a.x) + 1, t = std::int64_t(a.y) + 1;
    r = std::int64_t(a.x) + a.width - 1, b = std::int64_t(a.y) + a.height - 1;
  } else if (a.type == 1 && a.radius >= 0) {
    l = std::int64_t(a.x) - a.radius, t = std::int64_t(a.y) - a.radius;
    r = std::int64_t(a.x) + a.radius, b = std::int64_t(a.y) + a.radius;
  } else {
    return {};
  }
  l = std::max<std::int64_t>(l, 0), t = std::max<std::int64_t>(t, 0);
  r = std::min<std::int64_t>(r, picture.width() - 1);
  b = std::min<std::int64_t>(b, picture.height() - 1);
  if (l > r || t > b) return {};
  return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

// ---- Picture files written by the soak ----

enum class Format { kBmp, kPng, kJpeg, kIco, kTga, kTgaRle, kTiff };

void PutLE16(QByteArray& out, int v) {
  out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void PutLE32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// True-colour TGA, 24 bits, top row first; type 10 packs runs of equal pixels.
QByteArray EncodeTga(const QImage& image, bool rle) {
  QByteArray out(18, '\0');
  out[2] = char(rle ? 10 : 2);
  out[12] = char(image.width() & 0xFF), out[13] = char(image.width() >> 8);
  out[14] = char(image.height() & 0xFF), out[15] = char(image.height() >> 8);
  out[16] = 24, out[17] = 0x20;
  const auto put = [&out](QRgb p) {
    out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
  };
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!rle) {
      for (int x = 0; x < image.width(); ++x) put(row[x]);
      continue;
    }
    for (int x = 0; x < image.width();) {  // packets stay within a row
      int run = 1;
      while (x + run < image.width() && run < 128 && row[x + run] == row[x]) ++run;
      if (run > 1) {
        out.append(char(0x80 | (run - 1)));
        put(row[x]);
        x += run;
        continue;
      }
      int raw = 1;
      while (x + raw < image.width() && raw < 128 && row[x + raw] != row[x + raw - 1]) ++raw;
      out.append(char(raw - 1));
      for (int i = 0; i < raw; ++i) put(row[x + i]);
      x += raw;
    }
  }
  return out;
}

// Baseline TIFF: RGB, 8 bits a sample, one uncompressed strip.
QByteArray EncodeTiff(const QImage& image) {
  const std::uint32_t w = image.width(), h = image.height();
  struct Entry {
    int tag, type;
    std::uint32_t count, value;
  };
  const int entries = 10;
  const std::uint32_t ifdSize = 2 + entries * 12 + 4, bpsAt = 8 + ifdSize, dataAt = bpsAt + 6;
  const Entry ifd[entries] = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, bpsAt},
                              {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, dataAt},
                              {277, 3, 1, 3}, {278, 4, 1, h}, {279, 4, 1, w * h * 3},
                              {284, 3, 1, 1}};
  QByteArray out("II*\0", 4);
  PutLE32(out, 8);
  PutLE16(out, entries);
  for (const Entry& e : ifd) {
    PutLE16(out, e.tag);
    PutLE16(out, e.type);
    PutLE32(out, e.count);
    if (e.type == 3 && e.count == 1) {
      PutLE16(out, int(e.value));
      PutLE16(out, 0);
    } else {
      PutLE32(out, e.value);
    }
  }
  PutLE32(out, 0);
  for (int i = 0; i < 3; ++i) PutLE16(out, 8);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      out.append(char(qRed(row[x]))).append(char(qGreen(row[x]))).append(char(qBlue(row[x])));
  }
  return out;
}

QByteArray Encode(const QImage& image, Format format) {
  const char* qtFormat = nullptr;
  switch (format) {
    case Format::kBmp:
      qtFormat = "BMP";
      break;
    case Format::kPng:
      qtFormat = "PNG";
      break;
    case Format::kJpeg:
      qtFormat = "JPG";
      break;
    case Format::kIco:
      qtFormat = "ICO";
      break;
    case Format::kTga:
      return EncodeTga(image, false);
    case Format::kTgaRle:
      return EncodeTga(image, true);
    case Format::kTiff:
      return EncodeTiff(image);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, qtFormat);
  return bytes;
}

bool Lossless(Format format) {
  return format != Format::kJpeg && format != Format::kIco;
}

const char* const kExtensions[] = {".bmp", ".png", ".jpg", ".ico", ".tga", ".tga", ".tiff"};

// Pictures from the fixtures that load, and files that hold no picture or a damaged one.
const char* const kGoodFixtures[] = {
    "tiff/grey.tif",         "tiff/palette.tif",
    "tiff/rgb_lzw.tif",      "tiff/rgb_deflate.tif",
    "tiff/jpeg.tif",         "tiff/bilevel_g4.tif",
    "jpeg2000/rgb.j2k",      "jpeg2000/rgba.j2k",
    "jpeg2000/lossy.j2k",    "jpeg2000/subsampled.j2k",
    "ico/sizes.ico",         "ico/png_inside.ico",
    "png/greyalpha8.png",    "png/grey2_adam7.png",
    "tga/t10_16_bottom.tga", "bmp/rle8.bmp",
    "bmp/rgba32.bmp",        "jpeg/cmyk_adobe.jpg",
    "jpeg/arithmetic.jpg",   "jpeg/grey_progressive.jpg",
};
const char* const kBadFixtures[] = {
    "png/bad_bad_deflate.png",    "png/bad_crc_error.png",    "png/bad_giant.png",
    "png/bad_truncated_idat.png", "tga/bad_rle_past_end.tga", "tga/bad_huge_in_tiny_file.tga",
    "tiff/bad_strip_offset.tif",  "tiff/bad_huge_lzw.tif",    "tiff/bad_truncated.tif",
    "jpeg/bitflip_data.jpg",      "jpeg/huge_tiny.jpg",       "jpeg2000/bitflip.j2k",
    "jpeg2000/container.jp2",     "bmp/truncated.bmp",        "bmp/bm_garbage.bmp",
};

// Texts for the area ID field and the gadget prompt: empty, Unicode, commas, quotes and
// parentheses, and random mixtures of them.
const char16_t* const kTexts[] = {
    u"#AreaID",
    u"",
    u" ",
    u"a,b",
    u",,,",
    u"\"q\"",
    u"(",
    u")",
    u"(,)\"",
    u"Ünïcödé ☃",
    u"😀,\"x\")",
    u"ß,ä)ö(",
    u"ZonemapGadget_AddArea(",
    u"'\\",
    u"\t#Tab",
    u"€¥©®",
};
const char16_t kTextChars[] = u"abcXYZ019 ,,\"\"(())'#_-\\üßÄ€☃";
// Every character that breaks a line, for pasted texts.
const char16_t kBreakChars[] = u"\n\r\v\f\u0085\u2028\u2029";

// ---- The soak ----

struct ShadowArea {
  ZonemapArea area;
  QString line;  // the line the editor should hold for it
};

struct LoadPlan {
  QString path;  // empty: cancel the dialog
  bool accepted = false;
  std::optional<QString> prompt;  // nothing: Escape
  bool clickOk = false;
  bool pasted = false;  // the prompt's text is pasted over the field's, not typed
  std::string what;
};

class Soak : public app_test::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    code_ = gui::CodeEditorWidget(kCodeEditor);
    QApplication::setActiveWindow(gui::WindowWidget(kMainWindow));
  }
  void TearDown() override {
    if (held_) gui_test::MouseRelease(QPoint(-100, -100));
    while (gui::PollEvent().kind != gui::kNoEvent) {
    }
    FolderTest::TearDown();
  }

  // ---- randomness ----
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[std::size_t(Uniform(0, int(N) - 1))];
  }
  // Index by weight.
  int Weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int roll = Uniform(0, total - 1), index = 0;
    for (int w : weights) {
      if (roll < w) return index;
      roll -= w;
      ++index;
    }
    return index - 1;
  }
  // A text of one to three lines, as copied from somewhere else.
  QString TextWithBreaks() {
    QString text = RandomText();
    for (int n = Uniform(1, 2); n > 0; --n)
      text += QChar(kBreakChars[Uniform(0, int(std::size(kBreakChars)) - 2)]) + RandomText();
    return text;
  }
  static QString FirstLine(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (QStringView(kBreakChars).contains(text[i])) return text.left(i);
    }
    return text;
  }
  QString RandomText() {
    if (Chance(0.6)) return QString::fromUtf16(Pick(kTexts));
    QString text;
    const int length = Uniform(0, 12);
    for (int i = 0; i < length; ++i)
      text += QChar(kTextChars[Uniform(0, int(std::size(kTextChars)) - 2)]);
    return text;
  }

  // ---- the soak's own picture files ----
  QImage RandomImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    int a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k)
      a[k] = Uniform(-9, 9), b[k] = Uniform(-9, 9), c[k] = Uniform(0, 255);
    const bool noise = Chance(0.3);
    for (int y = 0; y < size.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < size.width(); ++x) {
        int ch[3];
        for (int k = 0; k < 3; ++k) ch[k] = (a[k] * x + b[k] * y + c[k]) & 0xFF;
        if (noise && (x ^ y) % 7 == 0) ch[Uniform(0, 2)] = Uniform(0, 255);
        row[x] = qRgb(ch[0], ch[1], ch[2]);
      }
    }
    return image;
  }
  QSize RandomSize() {
    switch (Weighted({70, 25, 5})) {
      case 0:
        return {Uniform(1, 160), Uniform(1, 120)};
      case 1:
        return {Uniform(160, 400), Uniform(120, 300)};
      default:
        return {Uniform(400, 640), Uniform(300, 620)};  // past the window's edges
    }
  }
  QString ImagePath(const QString& name) const { return dir_.filePath("images/" + name); }
  // A file name in the images folder; a few names, reused, some with odd characters.
  QString PoolName() {
    static const char16_t* const stems[] = {u"bild", u"Bild ☃ ü", u"pic,(1)", u"x"};
    return QString::fromUtf16(Pick(stems)) + QString::number(Uniform(0, 3)) + Pick(kExtensions);
  }

  // Writes a file in place (same inode when it exists) or through a new file renamed over it.
  void WriteFile(const QString& path, const QByteArray& bytes, bool atomic) {
    if (atomic) {
      QSaveFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(bytes);
      file.commit();
    } else {
      QFile file(path);
      file.open(QIODevice::WriteOnly | QIODevice::Truncate);
      file.write(bytes);
    }
  }
  QByteArray FixtureBytes(const char* name) {
    QFile file(QStringLiteral(ZM_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) Violation(std::string("missing fixture ") + name);
    return file.readAll();
  }
  // A new good picture: generated in one of the formats, or a fixture.
  QByteArray GoodPicture(std::string& what, std::optional<QSize> size = std::nullopt) {
    if (!size && Chance(0.15)) {
      const char* name = Pick(kGoodFixtures);
      what += std::string(" fixture ") + name;
      return FixtureBytes(name);
    }
    auto format = Format(Uniform(0, 6));
    QSize s = size.value_or(RandomSize());
    if (format == Format::kIco) s = s.boundedTo(QSize(256, 256));
    const QImage image = RandomImage(s);
    const QByteArray bytes = Encode(image, format);
    what += " " + std::to_string(s.width()) + "x" + std::to_string(s.height()) +
            kExtensions[int(format)];
    if (Lossless(format)) CheckDecodes(bytes, image);
    return bytes;
  }
  QByteArray DamagedPicture(std::string& what) {
    std::string ignored;
    switch (Weighted({3, 2, 2, 1, 2})) {
      case 0: {  // cut short
        QByteArray bytes = GoodPicture(ignored);
        what += " cut";
        return bytes.left(Uniform(0, std::max(0, int(bytes.size()) - 1)));
      }
      case 1: {  // bytes flipped
        QByteArray bytes = GoodPicture(ignored);
        for (int i = Uniform(1, 8); i > 0 && !bytes.isEmpty(); --i)
          bytes[Uniform(0, int(bytes.size()) - 1)] = char(Uniform(0, 255));
        what += " flipped";
        return bytes;
      }
      case 2: {  // a known signature and then noise
        static const QByteArray signatures[] = {QByteArray("BM"),
                                                QByteArray("\xFF\xD8\xFF\xE0", 4),
                                                QByteArray("\x89PNG\r\n\x1A\n", 8),
                                                QByteArray("II*\0", 4),
                                                QByteArray("\xFF\x4F\xFF\x51", 4),
                                                QByteArray("\0\0\2\0", 4),
                                                QByteArray("\0\0\1\0", 4)};
        QByteArray bytes = Pick(signatures);
        for (int i = Uniform(0, 300); i > 0; --i) bytes.append(char(Uniform(0, 255)));
        what += " signature+noise";
        return bytes;
      }
      case 3:
        what += " empty";
        return {};
      default: {
        const char* name = Pick(kBadFixtures);
        what += std::string(" fixture ") + name;
        return FixtureBytes(name);
      }
    }
  }

  // The reference of whatever `path` holds now, decoded once per distinct content.
  RefPtr ReferenceOf(const QString& path) {
    static const RefPtr none = std::make_shared<Reference>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return none;
    return ReferenceOfBytes(file.readAll());
  }
  // The bytes themselves are decoded, not the file again: it may have changed since.
  RefPtr ReferenceOfBytes(const QByteArray& bytes) {
    if (auto it = references_.find(bytes); it != references_.end()) return *it;
    auto ref = std::make_shared<Reference>();
    const std::optional<imaging::Picture> picture = imaging::DecodePicture(
        imaging::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    if (picture) {
      ref->width = picture->width, ref->height = picture->height;
      ref->pixels.assign(picture->pixels.get(),
                         picture->pixels.get() + std::size_t(ref->width) * ref->height);
      ref->opaque = std::all_of(ref->pixels.begin(), ref->pixels.end(),
                                [](std::uint32_t p) { return p >> 24 == 0xFF; });
    }
    if (references_.size() > 256) references_.clear();
    references_.insert(bytes, ref);
    return ref;
  }
  // A file written from `image` in a lossless format decodes to exactly its pixels.
  void CheckDecodes(const QByteArray& bytes, const QImage& image) {
    const QString scratch = ImagePath(QStringLiteral("scratch"));
    WriteFile(scratch, bytes, false);
    const RefPtr ref = ReferenceOf(scratch);
    QFile::remove(scratch);
    bool same = ref->width == image.width() && ref->height == image.height();
    for (int y = 0; same && y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; same && x < image.width(); ++x)
        same =
            (ref->pixels[std::size_t(y) * ref->width + x] | 0xFF000000u) == (row[x] | 0xFF000000u);
    }
    if (!same) Violation("a lossless file does not decode to the pixels written into it");
  }

  // ---- the load command's answers ----
  LoadPlan MakeLoadPlan() {
    LoadPlan plan;
    std::string what;
    switch (Weighted({20, 40, 8, 13, 7, 3, 3})) {
      case 0:
        plan.what = "cancel";
        return plan;
      case 1: {
        const QByteArray bytes = GoodPicture(what);
        plan.path = ImagePath(PoolName());
        WriteFile(plan.path, bytes, Chance(0.5));
        plan.what = "good" + what;
        break;
      }
      case 2:
        if (currentPath_.isEmpty()) return MakeLoadPlan();
        plan.path = currentPath_;
        plan.what = "same file again";
        break;
      case 3: {
        const QByteArray bytes = DamagedPicture(what);
        plan.path = ImagePath(PoolName());
        WriteFile(plan.path, bytes, Chance(0.5));
        plan.what = "damaged" + what;
        break;
      }
      case 4:
        plan.path = ImagePath(QStringLiteral("fehlt ") + QString::number(Uniform(0, 3)) + ".png");
        QFile::remove(plan.path);
        plan.what = "missing file";
        break;
      case 5:
        plan.path = dir_.filePath(QStringLiteral("kein Ordner/bild.bmp"));
        plan.what = "missing folder";
        return plan;  // the dialog refuses it
      default: {      // a path longer than 259 characters
        const QString folder = ImagePath(QString(120, u'ü') + "/" + QString(120, u'ß'));
        QDir().mkpath(folder);
        const QByteArray bytes = GoodPicture(what);
        plan.path = folder + "/Bild " + QString::number(Uniform(0, 1)) + ".bmp";
        WriteFile(plan.path, bytes, Chance(0.5));
        plan.what = "long path" + what;
        break;
      }
    }
    plan.accepted = true;
    switch (Weighted({15, 10, 35, 40})) {
      case 0:
        plan.prompt = std::nullopt;
        break;
      case 1:
        plan.prompt = QString();
        break;
      case 2:
        plan.prompt = QStringLiteral("#AreaGadget");
        break;
      default:
        plan.prompt = Chance(0.3) ? TextWithBreaks() : RandomText();
        break;
    }
    plan.clickOk = Chance(0.3);
    plan.pasted = plan.prompt && Chance(0.4);
    return plan;
  }

  void RunLoad(const gui::Event& event) {
    const LoadPlan plan = MakeLoadPlan();
    Note("load: " + plan.what +
         (plan.accepted
              ? ", prompt " + (plan.prompt ? plan.prompt->toStdString() : std::string("<Esc>"))
              : ""));
    const auto dialog = gui_test::AnswerFileDialog(plan.path);
    std::shared_ptr<gui_test::PromptSeen> prompt;
    if (plan.accepted && plan.pasted) {
      prompt = gui_test::AnswerPromptByPasting(*plan.prompt);
    } else if (plan.accepted) {
      prompt = gui_test::AnswerPrompt(plan.prompt, {}, plan.clickOk);
    }
    Editor_HandleEvent(state_, event);
    if (!dialog->shown) return Violation("the load button opened no file dialog");
    if (!plan.path.isEmpty() && dialog->refused == plan.accepted)
      return Violation(plan.accepted ? "the file dialog refused a path in an existing folder"
                                     : "the file dialog accepted a path in a missing folder");
    if (!plan.accepted) {
      ++stats_.loadsCancelled;
      return;
    }
    if (!prompt->shown) return Violation("the accepted dialog was followed by no prompt");
    ++stats_.loads;
    // The model of the load: the earlier lines stay, the areas and the gesture go.
    prefix_ = edited_ ? code_->toPlainText() : ExpectedText();
    prefixLines_ = prefix_.isEmpty() ? 0 : int(prefix_.count(u'\n')) + 1;
    edited_ = false;
    areas_.clear();
    dragging_ = false;
    selected_ = -1;
    gadget_ = FirstLine(plan.prompt.value_or(QString()));
    currentPath_ = plan.path;
    QFile file(plan.path);
    loadedBytes_ = file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
    shown_ = ReferenceOf(plan.path);
    highlighted_ = false;
    pictureChanged_ = true;
    loaded_ = true;
    const ZonemapControl* record = zonemap::Record(kPictureControl);
    if (record && record->file != QFile::encodeName(plan.path).toStdString())
      Violation("the control reads another file than the one chosen: " + record->file);
  }

  // ---- the model of a gesture ----
  void ModelPress(QPoint cursor) {
    press_ = cursor - kPicturePlace;
    selected_ = -1;
    if (gui::ControlState(kMoveOption) || gui::ControlState(kDeleteOption)) {
      for (std::size_t k = 0; k < areas_.size(); ++k) {
        if (zonemap::Contains(areas_[k].area, press_.x(), press_.y())) {
          selected_ = int(k);
          break;
        }
      }
    }
    dragging_ = true;
  }
  void ModelRelease(QPoint cursor) {
    const QPoint release = cursor - kPicturePlace;
    areaId_ = fieldText_;
    const std::int32_t dx = release.x() - press_.x(), dy = release.y() - press_.y();
    if (gui::ControlState(kCreateOption)) {
      ZonemapArea a{.gadget = kPictureControl, .id = kAreaId, .x = press_.x(), .y = press_.y()};
      if (gui::ControlState(kBoxOption)) {
        a.width = dx, a.height = dy, a.type = 0, a.radius = 10;
      } else {
        a.type = 1, a.radius = RoundedDistance(dx, dy);
      }
      areas_.push_back({a, CodeLine_Build(gadget_, areaId_, a)});
      ++stats_.creates;
    } else if (gui::ControlState(kMoveOption) && selected_ >= 0) {
      ZonemapArea& a = areas_[std::size_t(selected_)].area;
      a.x = Wrap(std::int64_t(a.x) + dx);
      a.y = Wrap(std::int64_t(a.y) + dy);
      areas_[std::size_t(selected_)].line = CodeLine_Build(gadget_, areaId_, a);
      ++stats_.moves;
    } else if (gui::ControlState(kDeleteOption) && selected_ >= 0) {
      areas_.erase(areas_.begin() + selected_);
      ++stats_.deletes;
    } else {
      ++stats_.misses;
    }
    shown_ = ReferenceOf(currentPath_);
    highlighted_ = true;
    pictureChanged_ = true;
    dragging_ = false;
    selected_ = -1;
  }

  // Takes the queued events as the event loop does, keeping the model in step.
  void Pump() {
    for (gui::Event event = gui::PollEvent(); event.kind != gui::kNoEvent;
         event = gui::PollEvent()) {
      if (printTrace_)
        std::fprintf(stderr, "  event %d, control %d, type %d, (%d, %d)\n", event.kind,
                     event.control, event.type, event.cursor.x(), event.cursor.y());
      if (event.kind == gui::kControlEvent && event.control == kLoadButton) {
        RunLoad(event);
      } else {
        if (event.kind == gui::kControlEvent && event.control == kPictureControl) {
          if (event.type == gui::kLeftPress) {
            ++seen_.presses;
            seen_.pressCursor = event.cursor;
            ModelPress(event.cursor);
          } else if (event.type == gui::kLeftDoubleClick) {
            ++seen_.doubleClicks;
          }
        } else if (event.kind == gui::kLeftRelease) {
          ++seen_.releases;
          seen_.releaseCursor = event.cursor;
          if (dragging_) ModelRelease(event.cursor);
        } else if (event.kind == gui::kCloseRequest) {
          Violation("a close request arose");
        }
        if (!Editor_HandleEvent(state_, event))
          Violation("the event handling asked to end the loop");
      }
      if (violation_.empty()) CheckState();
      if (!violation_.empty()) return;
    }
  }

  // ---- invariants ----
  QString ExpectedText() const {
    QStringList lines;
    for (const ShadowArea& a : areas_) lines << a.line;
    const QString own = lines.join(u'\n');
    if (prefix_.isEmpty()) return own;
    return areas_.empty() ? prefix_ : prefix_ + u'\n' + own;
  }

  void CheckState() {
    const zonemap::AreaList& areas = zonemap::Areas();
    if (areas.size() != areas_.size())
      return Violation("the list holds " + std::to_string(areas.size()) + " areas, expected " +
                       std::to_string(areas_.size()));
    std::size_t k = 0;
    for (const ZonemapArea& a : areas) {
      const ZonemapArea& e = areas_[k].area;
      if (app_test::Fields(a) != app_test::Fields(e))
        return Violation("area " + std::to_string(k) + " differs from the model");
      ++k;
    }
    if (state_.selected && std::none_of(areas.begin(), areas.end(), [&](const ZonemapArea& a) {
          return &a == state_.selected;
        }))
      return Violation("the selection points at an area that is not in the list");
    if (state_.dragging != dragging_) return Violation("the drag flag differs from the model");
    const ZonemapArea* expectedSelection =
        dragging_ && selected_ >= 0 ? &*std::next(areas.begin(), selected_) : nullptr;
    if (state_.selected != expectedSelection ||
        state_.selectedIndex != (dragging_ ? selected_ : -1))
      return Violation("the selection differs from the model");
    if (dragging_ && state_.press != press_) return Violation("the press point differs");
    if (state_.gadgetName != gadget_) return Violation("the gadget name differs");
    if (state_.areaIdText != areaId_) return Violation("the area ID text differs");
    if (gui::ControlText(kAreaIdField) != fieldText_)
      return Violation("the area ID field does not hold the text set into it");
    // Lines on screen are the text's lines: no break inside a line.
    const QString plain = code_->toPlainText();
    if (CodeEditor_LineCount(code_) != (plain.isEmpty() ? 0 : int(plain.count(u'\n')) + 1))
      return Violation("the code editor holds a line break that is no line of its text");
    if (!dragging_ && gui::PictureOutline(kPictureControl) != gui::Outline{})
      return Violation("an outline is shown without a gesture");
    if (edited_) return;
    if (state_.lineBase != prefixLines_)
      return Violation("the line base is " + std::to_string(state_.lineBase) + ", expected " +
                       std::to_string(prefixLines_));
    const int lines = CodeEditor_LineCount(code_);
    if (lines != prefixLines_ + int(areas_.size()))
      return Violation("the editor holds " + std::to_string(lines) + " lines for " +
                       std::to_string(prefixLines_) + " earlier lines and " +
                       std::to_string(areas_.size()) + " areas");
    if (code_->toPlainText() != ExpectedText())
      return Violation("the code editor's text differs from the model");
  }

  // What the control should show: the untinted file content, with every current area
  // tinted once after a highlight pass. Compares every pixel, or a sample when that is dear.
  void CheckPicture() {
    const ZonemapControl* record = zonemap::Record(kPictureControl);
    if (!loaded_) {
      if (record) Violation("a picture control exists before any load");
      return;
    }
    if (!record) return Violation("no picture control after a load");
    if (record->highlighted != int(highlighted_)) return Violation("the highlighted flag differs");
    const imaging::Picture* shown = imaging::GetPicture(record->image);
    if (shown_->none()) {
      if (shown) Violation("a picture is shown although its file holds none");
      return;
    }
    if (!shown) return Violation("no picture is shown although the file holds one");
    if (shown->width != shown_->width || shown->height != shown_->height)
      return Violation("the picture shown is " + std::to_string(shown->width) + "x" +
                       std::to_string(shown->height) + ", its file holds " +
                       std::to_string(shown_->width) + "x" + std::to_string(shown_->height));
    const QSize size(shown_->width, shown_->height);
    std::int64_t cost = std::int64_t(size.width()) * size.height();
    for (const ShadowArea& a : areas_) {
      const QRect c = Candidates(a.area, size);
      cost += std::int64_t(c.width()) * c.height();
    }
    ++pictureChecks_;
    const bool full = cost < 120000 || pictureChecks_ % 16 == 0;
    const bool grab = pictureChecks_ % 64 == 0 && shown_->opaque && cost < 400000;
    if (full || grab) {
      const std::vector<std::uint32_t> expected = ExpectedPixels();
      ++stats_.fullPictureChecks;
      if (!std::equal(expected.begin(), expected.end(), shown->pixels.get())) {
        const auto at = std::mismatch(expected.begin(), expected.end(), shown->pixels.get());
        const auto i = std::size_t(at.first - expected.begin());
        return Violation(
            PixelMessage(int(i % size.width()), int(i / size.width()), *at.second, *at.first));
      }
      if (grab) CheckPainted(expected);
      return;
    }
    for (int n = 0; n < 64 + int(areas_.size()); ++n) {
      QPoint p(Uniform(0, size.width() - 1), Uniform(0, size.height() - 1));
      if (n >= 64) {  // one point near each area
        const QRect c = Candidates(areas_[std::size_t(n - 64)].area, size);
        if (!c.isEmpty()) p = QPoint(Uniform(c.left(), c.right()), Uniform(c.top(), c.bottom()));
      }
      const std::uint32_t expected = ExpectedPixel(p);
      const std::uint32_t actual = shown->row(p.y())[p.x()];
      if (actual != expected) return Violation(PixelMessage(p.x(), p.y(), actual, expected));
    }
  }
  std::uint32_t ExpectedPixel(QPoint p) const {
    const std::uint32_t plain = shown_->pixels[std::size_t(p.y()) * shown_->width + p.x()];
    if (!highlighted_) return plain;
    const bool inside = std::any_of(areas_.begin(), areas_.end(), [&](const ShadowArea& a) {
      return zonemap::Contains(a.area, p.x(), p.y());
    });
    return inside ? Brighten(plain) : plain;
  }
  std::vector<std::uint32_t> ExpectedPixels() const {
    std::vector<std::uint32_t> pixels = shown_->pixels;
    if (!highlighted_) return pixels;
    const QSize size(shown_->width, shown_->height);
    std::vector<bool> inside(pixels.size());
    for (const ShadowArea& a : areas_) {
      const QRect c = Candidates(a.area, size);
      for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
          if (zonemap::Contains(a.area, x, y)) inside[std::size_t(y) * size.width() + x] = true;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i)
      if (inside[i]) pixels[i] = Brighten(pixels[i]);
    return pixels;
  }
  // What the control paints, through Qt, against the expected pixels.
  void CheckPainted(const std::vector<std::uint32_t>& expected) {
    QWidget* control = gui::ControlWidget(kPictureControl);
    const QImage painted = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (painted.size() != QSize(shown_->width, shown_->height))
      return Violation("the control paints a picture of another size");
    ++stats_.paintChecks;
    for (int y = 0; y < painted.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
      for (int x = 0; x < painted.width(); ++x) {
        const std::uint32_t e = expected[std::size_t(y) * painted.width() + x];
        if ((row[x] & 0xFFFFFFu) != (e & 0xFFFFFFu))
          return Violation("painted " + PixelMessage(x, y, row[x], e));
      }
    }
  }
  static std::string PixelMessage(int x, int y, std::uint32_t actual, std::uint32_t expected) {
    char text[96];
    std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X", x, y, actual,
                  expected);
    return text;
  }

  // A progress line for long runs: events done, time and resident memory.
  void Progress(std::uint64_t done, std::chrono::steady_clock::time_point start) {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "soak: %llu events, %.0f s, %ld MB resident, %d areas, %lld lines\n",
                 static_cast<unsigned long long>(done), seconds, resident * 4096 / 1000000,
                 int(areas_.size()), static_cast<long long>(code_->document()->blockCount()));
  }

  void Violation(const std::string& what) {
    if (violation_.empty()) violation_ = what;
  }
  // A short trace of the latest steps, for the failure message.
  void Note(const std::string& step) {
    if (printTrace_)
      std::fprintf(stderr, "#%llu %s\n", (unsigned long long)event_ + 1, step.c_str());
    trace_.push_back("#" + std::to_string(event_ + 1) + " " + step);
    if (trace_.size() > 12) trace_.pop_front();
  }
  static std::string Describe(QPoint p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
  }

  // ---- the user's steps ----
  QRect PictureOnScreen() const {
    QWidget* control = gui::ControlWidget(kPictureControl);
    return control && control->isVisible() ? control->geometry() & kClient : QRect();
  }
  QPoint RandomIn(const QRect& rect) {
    return {Uniform(rect.left(), rect.right()), Uniform(rect.top(), rect.bottom())};
  }
  // A point of the window for a press, but not on the two text controls: pressed on selected
  // text and moved, they start a drag, which the offscreen platform ends at once; the
  // controls then never see the release and keep scrolling and dragging from timers, and
  // the drags take later presses' mouse grab away. The user's typing is driven by keys.
  QPoint PressAnywhere() {
    for (;;) {
      const QPoint p = RandomIn(kClient);
      const bool onText =
          gui::ControlWidget(kCodeEditor)->geometry().adjusted(-2, -2, 2, 2).contains(p) ||
          gui::ControlWidget(kAreaIdField)->geometry().adjusted(-2, -2, 2, 2).contains(p);
      if (!onText) return p;
    }
  }
  QPoint PressPoint() {
    const QRect picture = PictureOnScreen();
    if (picture.isEmpty() || Chance(0.15)) return PressAnywhere();
    if ((gui::ControlState(kMoveOption) || gui::ControlState(kDeleteOption)) && Chance(0.7)) {
      // Aim at an area that shows on screen.
      std::vector<QRect> targets;
      for (const ShadowArea& a : areas_) {
        const QRect c = Candidates(a.area, QSize(4000, 4000)).translated(kPicturePlace) & picture;
        if (!c.isEmpty()) targets.push_back(c);
      }
      if (!targets.empty())
        return RandomIn(targets[std::size_t(Uniform(0, int(targets.size()) - 1))]);
    }
    return RandomIn(picture);
  }
  QPoint ReleasePoint(QPoint press) {
    switch (Weighted({55, 5, 15, 10, 15})) {
      case 0:
        return press + QPoint(Uniform(-60, 60), Uniform(-60, 60));
      case 1:
        return press;
      case 2:
        return PictureOnScreen().isEmpty() ? press : RandomIn(PictureOnScreen());
      case 3:
        return RandomIn(kClient);
      default:  // outside the window
        return {Chance(0.5) ? Uniform(-300, -1) : Uniform(800, 1200),
                Chance(0.5) ? Uniform(-200, 700) : Uniform(600, 900)};
    }
  }
  bool OnPicture(QPoint p) const { return kClient.contains(p) && PictureOnScreen().contains(p); }

  void ExpectPresses(int presses, QPoint at) {
    if (seen_.presses != presses)
      return Violation("a press at " + Describe(at) + " gave " + std::to_string(seen_.presses) +
                       " picture presses, expected " + std::to_string(presses));
    if (presses && seen_.pressCursor != at) Violation("a press event carries another position");
  }

  void StepPress() {
    const QPoint p = PressPoint();
    const bool onPicture = OnPicture(p);
    Note("press " + Describe(p));
    seen_ = {};
    gui_test::MousePress(p);
    held_ = true;
    heldOnPicture_ = onPicture;
    heldAt_ = p;
    loadWhileHeld_ = false;
    Pump();
    ExpectPresses(onPicture ? 1 : 0, p);
  }
  void StepRelease() {
    const QPoint p = ReleasePoint(heldAt_);
    Note("release " + Describe(p));
    seen_ = {};
    gui_test::MouseRelease(p);
    held_ = false;
    Pump();
    if (heldOnPicture_ && !loadWhileHeld_ && violation_.empty()) {
      const QPoint expected = kClient.contains(p) ? p : QPoint(-1, -1);
      if (seen_.releases != 1 || seen_.releaseCursor != expected)
        Violation("a release at " + Describe(p) + " after a press on the picture gave " +
                  std::to_string(seen_.releases) + " release events");
    }
  }
  void StepMove() {
    const QPoint p = ReleasePoint(heldAt_);
    Note("move " + Describe(p));
    gui_test::MouseMove(p);
    Pump();
  }
  void StepClick(QPoint p, const std::string& what) {
    const bool onPicture = OnPicture(p);
    Note("click " + what + " " + Describe(p));
    seen_ = {};
    gui_test::MouseClick(p);
    Pump();
    ExpectPresses(onPicture ? 1 : 0, p);
  }
  void StepOption() {
    int option;
    if (areas_.size() > 24 && Chance(0.5)) {
      option = kDeleteOption;
    } else {
      static const int options[] = {kBoxOption, kCircleOption, kCreateOption, kMoveOption,
                                    kDeleteOption};
      option = options[Weighted({2, 2, 3, 2, 2})];
    }
    StepClick(gui_test::ControlCentre(option), "option " + std::to_string(option));
    if (violation_.empty() && !gui::ControlState(option))
      Violation("a click on option " + std::to_string(option) + " left it unchecked");
  }
  void StepDoubleClick() {
    const QRect picture = PictureOnScreen();
    const QPoint p = !picture.isEmpty() && Chance(0.7) ? RandomIn(picture) : PressAnywhere();
    const bool onPicture = OnPicture(p);
    Note("double click " + Describe(p));
    seen_ = {};
    gui_test::MouseDoubleClick(p);
    Pump();
    ExpectPresses(onPicture ? 1 : 0, p);
    if (violation_.empty() && seen_.doubleClicks != (onPicture ? 1 : 0))
      Violation("a double click on the picture was not reported as one");
  }
  void StepRightClick() {
    const QRect picture = PictureOnScreen();
    if (picture.isEmpty()) return StepText();
    const QPoint p = RandomIn(picture);
    Note("right click " + Describe(p));
    gui_test::MouseClick(p, Qt::RightButton);
    Pump();
  }
  void StepText() {
    if (Chance(0.3)) {
      // Pasted over the whole field: only its first line stays.
      const QString pasted = TextWithBreaks();
      Note("area ID text pasted \"" + pasted.toStdString() + "\"");
      auto* field = gui::ControlWidget(kAreaIdField);
      QApplication::clipboard()->setText(pasted);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      fieldText_ = FirstLine(pasted);
    } else {
      fieldText_ = RandomText();
      Note("area ID text \"" + fieldText_.toStdString() + "\"");
      gui::SetControlText(kAreaIdField, fieldText_);
    }
    Pump();
  }
  // The current picture file deleted, put back as it was loaded, or replaced.
  void StepFile() {
    if (currentPath_.isEmpty()) return StepText();
    if (Chance(0.4) && QFile::exists(currentPath_)) return StepFileRace();
    std::string what;
    switch (Weighted({3, 3, 5, 2})) {
      case 0:
        QFile::remove(currentPath_);
        what = "deleted";
        break;
      case 1:
        if (loadedBytes_) {
          WriteFile(currentPath_, *loadedBytes_, Chance(0.5));
        } else {
          QFile::remove(currentPath_);
        }
        what = "restored";
        break;
      case 2: {
        // Often of the same size, so that only the content tells the versions apart.
        const bool sameSize = !shown_->none() && Chance(0.5);
        const QByteArray bytes = GoodPicture(
            what, sameSize ? std::optional(QSize(shown_->width, shown_->height)) : std::nullopt);
        const bool atomic = Chance(0.5);
        WriteFile(currentPath_, bytes, atomic);
        what = std::string("replaced ") + (atomic ? "by rename" : "in place") + what;
        break;
      }
      default: {
        const QByteArray bytes = DamagedPicture(what);
        WriteFile(currentPath_, bytes, Chance(0.5));
        what = "damaged" + what;
        break;
      }
    }
    ++stats_.fileChanges;
    Note("file " + what);
    Pump();
  }

  // ---- the picture file changed by another program while a gesture reads it ----

  // What the other program does to the file: its steps, each a pause in microseconds and
  // a truncation to `truncate` bytes (when not negative) or a write at an offset, and the
  // states the file passes through between the steps, the first being the one it starts in.
  struct FileRace {
    struct Write {
      int pauseUs = 0;
      qsizetype truncate = -1;
      qsizetype offset = 0;
      QByteArray bytes;
    };
    std::vector<Write> writes;
    std::vector<QByteArray> states;
    std::string what;
  };

  static QByteArray Applied(QByteArray state, const FileRace::Write& write) {
    if (write.truncate >= 0) return state.left(write.truncate);
    if (state.size() < write.offset + write.bytes.size())
      state.resize(write.offset + write.bytes.size());
    return state.replace(write.offset, write.bytes.size(), write.bytes);
  }

  FileRace PlanFileRace(const QByteArray& before) {
    FileRace race;
    race.states.push_back(before);
    std::string ignored;
    const auto apply = [&race](FileRace::Write write) {
      race.states.push_back(Applied(race.states.back(), write));
      race.writes.push_back(std::move(write));
    };
    const int kind = Weighted({4, 2, 3});
    if (kind == 1) {  // cut short
      race.what = "truncated";
      apply({0, Uniform(0, int(std::max<qsizetype>(0, before.size() - 1))), 0, {}});
      return race;
    }
    // A new picture, often of the same size, written in pieces: over the old bytes, or after
    // truncating the file as most programs save.
    const bool sameSize = !shown_->none() && Chance(0.5);
    const QByteArray after = GoodPicture(
        ignored, sameSize ? std::optional(QSize(shown_->width, shown_->height)) : std::nullopt);
    const bool truncate = kind == 0;
    race.what = truncate ? "rewritten" : "overwritten in place";
    const int pieces = Uniform(1, 8);
    qsizetype done = 0;
    if (truncate) apply({0, 0, 0, {}});
    for (int i = 1; i <= pieces; ++i) {
      const qsizetype end = i == pieces ? after.size() : after.size() * i / pieces;
      apply({done == 0 ? 0 : Uniform(0, 400), -1, done, after.mid(done, end - done)});
      done = end;
    }
    return race;
  }

  // Runs in another thread: plain system calls on the file, nothing of Qt. Counts the steps
  // done in `done`, and ends it at -1.
  static void RunFileRace(std::string path, std::vector<FileRace::Write> writes,
                          std::atomic<int>* done) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    for (const FileRace::Write& write : writes) {
      if (fd < 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(write.pauseUs));
      const bool written = write.truncate >= 0 ? ::ftruncate(fd, write.truncate) == 0
                                               : ::pwrite(fd, write.bytes.constData(),
                                                          std::size_t(write.bytes.size()),
                                                          write.offset) == write.bytes.size();
      if (!written) break;
      ++*done;
    }
    if (fd >= 0) ::close(fd);
    *done = -1;
  }

  // The file rewritten or truncated in place at random moments while a gesture reads it
  // again. The gesture must keep every line with its area and show one state the file went
  // through (or none where that state holds none); the next gesture, the file as it ends.
  // The writer's moments depend on the machine, so a replay may meet other states.
  void StepFileRace() {
    QFile file(currentPath_);
    if (!file.open(QIODevice::ReadOnly)) return StepText();
    FileRace race = PlanFileRace(file.readAll());
    file.close();
    Note("file " + race.what + " in " + std::to_string(race.writes.size()) +
         " write(s) during a gesture");
    const std::uint64_t gestures = stats_.creates + stats_.moves + stats_.deletes + stats_.misses;
    // The first step before the release, so that its redraw must read the file again; the
    // others while it does.
    if (!held_) StepPress();
    std::atomic<int> done{0};
    std::thread writer(RunFileRace, QFile::encodeName(currentPath_).toStdString(), race.writes,
                       &done);
    while (done == 0) std::this_thread::yield();
    if (held_) StepRelease();
    writer.join();
    ++stats_.fileChanges;
    ++stats_.fileRaces;
    if (!violation_.empty() ||
        stats_.creates + stats_.moves + stats_.deletes + stats_.misses == gestures)
      return;  // no redraw read the file
    const RefPtr modelled = shown_;
    for (const QByteArray& state : race.states) {
      shown_ = ReferenceOfBytes(state);
      if (ShowsModel()) return;
    }
    // A read may also meet a write half done: the kernel copies a write into the file a page
    // at a time, and each page written so far makes a state of its own.
    for (std::size_t i = 0; i < race.writes.size(); ++i) {
      const FileRace::Write& write = race.writes[i];
      for (qsizetype end = (write.offset / 4096 + 1) * 4096;
           write.truncate < 0 && end < write.offset + write.bytes.size(); end += 4096) {
        shown_ = ReferenceOfBytes(
            Applied(race.states[i], {0, -1, write.offset, write.bytes.left(end - write.offset)}));
        if (ShowsModel()) return;
      }
    }
    shown_ = modelled;
    Violation("the picture shown is none of the states its file went through");
  }
  // Whether the control shows exactly what the model expects of `shown_`.
  bool ShowsModel() const {
    const ZonemapControl* record = zonemap::Record(kPictureControl);
    const imaging::Picture* shown = record ? imaging::GetPicture(record->image) : nullptr;
    if (!shown || shown_->none()) return !shown && shown_->none();
    if (shown->width != shown_->width || shown->height != shown_->height) return false;
    const std::vector<std::uint32_t> expected = ExpectedPixels();
    return std::equal(expected.begin(), expected.end(), shown->pixels.get());
  }

  // The user types into the code editor, deletes, undoes or clears it.
  void StepCodeEdit() {
    const QString before = code_->toPlainText();
    std::string what;
    switch (Weighted({4, 2, 2, 1, 2, 2, 2, 1})) {
      case 0: {
        // Key events that carry their text, as a keyboard layout with these keys gives them.
        for (int n = Uniform(1, 8); n > 0; --n) {
          const QChar c(kTextChars[Uniform(0, int(std::size(kTextChars)) - 2)]);
          QTest::sendKeyEvent(QTest::Click, code_, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        what = "typed";
        break;
      }
      case 1:
        QTest::keyClick(code_, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(code_, Qt::Key_Return);
        what = "line break at the end";
        break;
      case 2:
        for (int i = Uniform(1, 20); i > 0; --i) QTest::keyClick(code_, Qt::Key_Backspace);
        what = "backspace";
        break;
      case 3:
        QTest::keyClick(code_, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(code_, Qt::Key_Delete);
        what = "cleared";
        break;
      case 4:
        QTest::keyClick(code_, Qt::Key_Z, Qt::ControlModifier);
        what = "undo";
        break;
      case 5:
        QTest::keyClick(code_, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(code_, Qt::Key_Down);
        QTest::keyClick(code_, Qt::Key_Return);
        what = "line break after the first line";
        break;
      case 6:
        QTest::keyClick(code_, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(code_, Chance(0.5) ? Qt::Key_Return : Qt::Key_Enter, Qt::ShiftModifier);
        what = "Shift+Return at the end";
        break;
      default:
        QApplication::clipboard()->setText(TextWithBreaks());
        QTest::keyClick(code_, Qt::Key_V, Qt::ControlModifier);
        what = "pasted lines";
        break;
    }
    if (code_->toPlainText() != before) {
      edited_ = true;
      ++stats_.codeEdits;
    }
    Note("code editor " + what);
    Pump();
  }
  // The load button clicked from the keyboard while the mouse button is held on the picture.
  void StepKeyboardLoad() {
    Note("load button by keyboard");
    QTest::keyClick(gui::ControlWidget(kLoadButton), Qt::Key_Space);
    loadWhileHeld_ = true;
    Pump();
  }

  void Step() {
    if (held_) {
      switch (Weighted({80, 8, 4, 4, 1, 2})) {
        case 0:
          return StepRelease();
        case 1:
          return StepMove();
        case 2:
          return StepText();
        case 3:
          return StepFile();
        case 4:
          return StepCodeEdit();
        default:
          return heldOnPicture_ ? StepKeyboardLoad() : StepRelease();
      }
    }
    switch (Weighted({46, 16, 2, 4, 1, 3, 6, 3, 1})) {
      case 0:
        return StepPress();
      case 1:
        return StepOption();
      case 2:
        return StepClick(gui_test::ControlCentre(kLoadButton), "load button");
      case 3:
        return StepDoubleClick();
      case 4:
        return StepRightClick();
      case 5:
        return StepClick(PressAnywhere(), "anywhere");
      case 6:
        return StepText();
      case 7:
        return StepFile();
      default:
        return Chance(0.3) ? StepCodeEdit() : StepText();
    }
  }

  // ZM_SOAK_TRACE=1 prints every step and event, to follow a replayed run.
  const bool printTrace_ = EnvNumber("ZM_SOAK_TRACE", 0) != 0;
  std::mt19937 rng_;
  std::uint64_t event_ = 0;
  std::string violation_;
  std::deque<std::string> trace_;
  QPlainTextEdit* code_ = nullptr;
  QHash<QByteArray, RefPtr> references_;

  // The model.
  std::vector<ShadowArea> areas_;
  QString prefix_;  // the earlier pictures' lines, as the editor held them at the last load
  int prefixLines_ = 0;
  bool edited_ = false;  // the user changed the code editor's text since the last load
  bool dragging_ = false;
  QPoint press_;
  int selected_ = -1;
  QString gadget_;
  QString areaId_ = QStringLiteral("#AreaID");
  QString fieldText_ = QStringLiteral("#AreaID");
  QString currentPath_;
  std::optional<QByteArray> loadedBytes_;
  RefPtr shown_ = std::make_shared<Reference>();
  bool highlighted_ = false;
  bool loaded_ = false;
  bool pictureChanged_ = false;
  std::uint64_t pictureChecks_ = 0;

  // The mouse.
  bool held_ = false, heldOnPicture_ = false, loadWhileHeld_ = false;
  QPoint heldAt_;
  struct Seen {
    int presses = 0, doubleClicks = 0, releases = 0;
    QPoint pressCursor, releaseCursor;
  } seen_;

  struct Stats {
    std::uint64_t creates = 0, moves = 0, deletes = 0, misses = 0, loads = 0, loadsCancelled = 0,
                  fileChanges = 0, codeEdits = 0, fullPictureChecks = 0, paintChecks = 0,
                  fileRaces = 0;
  } stats_;
};

TEST_F(Soak, RandomEventsKeepTheEditorConsistent) {
  const std::uint64_t seed = EnvNumber("ZM_SOAK_SEED", kDefaultSeed);
  const std::uint64_t events = EnvNumber("ZM_SOAK_EVENTS", kDefaultEvents);
  std::seed_seq seq{std::uint32_t(seed), std::uint32_t(seed >> 32)};
  rng_.seed(seq);
  const auto start = std::chrono::steady_clock::now();
  CheckState();
  for (event_ = 0; event_ < events && violation_.empty(); ++event_) {
    Step();
    if (violation_.empty() && pictureChanged_) {
      pictureChanged_ = false;
      CheckPicture();
    }
    if (events >= 50000 && (event_ + 1) % (events / 20) == 0) Progress(event_ + 1, start);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!violation_.empty()) {
    std::ostringstream trace;
    for (const std::string& step : trace_) trace << "\n  " << step;
    ADD_FAILURE() << "seed " << seed << ", event " << event_ << " of " << events << ": "
                  << violation_ << "\nReplay: ZM_SOAK_SEED=" << seed << " ZM_SOAK_EVENTS=" << event_
                  << "\nLatest steps:" << trace.str();
    return;
  }
  std::printf(
      "Soak: %llu events, seed %llu, 0 invariant violations, %.1f s (%llu areas created, %llu "
      "moved, %llu deleted, %llu gestures without effect, %llu loads, %llu cancelled, %llu "
      "file changes (%llu during a gesture), %llu code edits, %llu full picture checks, %llu "
      "painted checks)\n",
      static_cast<unsigned long long>(events), static_cast<unsigned long long>(seed), seconds,
      static_cast<unsigned long long>(stats_.creates),
      static_cast<unsigned long long>(stats_.moves),
      static_cast<unsigned long long>(stats_.deletes),
      static_cast<unsigned long long>(stats_.misses), static_cast<unsigned long long>(stats_.loads),
      static_cast<unsigned long long>(stats_.loadsCancelled),
      static_cast<unsigned long long>(stats_.fileChanges),
      static_cast<unsigned long long>(stats_.fileRaces),
      static_cast<unsigned long long>(stats_.codeEdits),
      static_cast<unsigned long long>(stats_.fullPictureChecks),
      static_cast<unsigned long long>(stats_.paintChecks));
}

}  // namespace

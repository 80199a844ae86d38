/*
 * Turns draws from random_ into soak input: texts, encoded pictures, load dialog answers and write
 * sequences for one file. A picture starts as a sloped colour pattern, is encoded to file bytes,
 * and may then be cut or overwritten to damage it. MakeLoadPlan writes the bytes it chose to disk
 * before it returns its plan, while PlanFileRace only computes writes and the states between them.
 * Pictures in a lossless format are decoded again on the way, through the shared references_.
 * Adding or dropping a draw shifts the later ones, so a seed then gives another run.
 */
#include "tests/app/soak/generator.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <iterator>

#include "tests/app/soak/picture_files.h"

namespace soak {
namespace {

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

}  // namespace

// Joins two or three RandomText pieces, each possibly empty, so a break can come first, last or
// right beside another.
QString Generator::TextWithBreaks() {
  QString text = RandomText();
  for (int n = random_.Uniform(1, 2); n > 0; --n)
    text += QChar(kBreakChars[random_.Uniform(0, int(std::size(kBreakChars)) - 2)]) + RandomText();
  return text;
}
// Cuts before the first break: "ab\r\ncd" gives "ab", and a text that starts with a break gives an
// empty one.
QString Generator::FirstLine(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (QStringView(kBreakChars).contains(text[i])) return text.left(i);
  }
  return text;
}
QChar Generator::RandomChar() {
  // std::size counts the closing zero, so the last real character is at size - 2; a bound of size
  // - 1 could draw a null character.
  return QChar(kTextChars[random_.Uniform(0, int(std::size(kTextChars)) - 2)]);
}

QString Generator::RandomText() {
  if (random_.Chance(0.6)) return QString::fromUtf16(random_.Pick(kTexts));
  QString text;
  const int length = random_.Uniform(0, 12);
  for (int i = 0; i < length; ++i)
    text += QChar(kTextChars[random_.Uniform(0, int(std::size(kTextChars)) - 2)]);
  return text;
}

QImage Generator::RandomImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  int a[3], b[3], c[3];
  // Each channel gets a slope across, a slope down and a start value. Without noise, zero slopes
  // across make rows of one colour, which the run-length TGA packs into long runs.
  for (int k = 0; k < 3; ++k)
    a[k] = random_.Uniform(-9, 9), b[k] = random_.Uniform(-9, 9), c[k] = random_.Uniform(0, 255);
  const bool noise = random_.Chance(0.3);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      int ch[3];
      // The mask wraps the ramp into 0..255 below zero too: a = -9, b = 0, c = 0 gives -9 & 0xFF =
      // 247 at x = 1.
      for (int k = 0; k < 3; ++k) ch[k] = (a[k] * x + b[k] * y + c[k]) & 0xFF;
      if (noise && (x ^ y) % 7 == 0) ch[random_.Uniform(0, 2)] = random_.Uniform(0, 255);
      row[x] = qRgb(ch[0], ch[1], ch[2]);
    }
  }
  return image;
}
QSize Generator::RandomSize() {
  // The weights sum to 100: rolls 0 to 69 give a small picture, 70 to 94 a middle one, 95 to 99 a
  // large one.
  switch (random_.Weighted({70, 25, 5})) {
    case 0:
      return {random_.Uniform(1, 160), random_.Uniform(1, 120)};
    case 1:
      return {random_.Uniform(160, 400), random_.Uniform(120, 300)};
    default:
      return {random_.Uniform(400, 640), random_.Uniform(300, 620)};  // past the window's edges
  }
}
QString Generator::ImagePath(const QString& name) const {
  return QDir(root_).filePath("images/" + name);
}
QString Generator::PoolName() {
  // Four stems, four numbers and six distinct endings make 96 names. The ending is drawn apart
  // from the bytes, so a PNG can be stored as .tga.
  static const char16_t* const stems[] = {u"bild", u"Bild ☃ ü", u"pic,(1)", u"x"};
  return QString::fromUtf16(random_.Pick(stems)) + QString::number(random_.Uniform(0, 3)) +
         random_.Pick(kExtensions);
}

QString Generator::WriteToPool(const QByteArray& bytes) {
  QString path = ImagePath(PoolName());
  // A name drawn before is written over, which can change the file behind the picture now shown.
  WriteFile(path, bytes, random_.Chance(0.5));
  return path;
}

QByteArray Generator::FixtureBytes(const char* name) {
  QFile file(QStringLiteral(ZM_FIXTURES "/") + name);
  if (!file.open(QIODevice::ReadOnly)) violation_(std::string("missing fixture ") + name);
  return file.readAll();
}
QByteArray Generator::GoodPicture(std::string& what, std::optional<QSize> size) {
  // A fixture has its own size, so it is no choice when the caller asks for one.
  if (!size && random_.Chance(0.15)) {
    const char* name = random_.Pick(kGoodFixtures);
    what += std::string(" fixture ") + name;
    return FixtureBytes(name);
  }
  auto format = Format(random_.Uniform(0, 6));
  // The argument of value_or is evaluated even when a size was given, so the draws for RandomSize
  // are used up either way.
  QSize s = size.value_or(RandomSize());
  // ICO holds at most 256 pixels a side, so even a requested 400x300 becomes 256x256 here.
  if (format == Format::kIco) s = s.boundedTo(QSize(256, 256));
  const QImage image = RandomImage(s);
  QByteArray bytes = Encode(image, format);
  what +=
      " " + std::to_string(s.width()) + "x" + std::to_string(s.height()) + kExtensions[int(format)];
  if (Lossless(format)) CheckDecodes(bytes, image);
  return bytes;
}
QByteArray Generator::DamagedPicture(std::string& what) {
  std::string ignored;
  switch (random_.Weighted({3, 2, 2, 1, 2})) {
    case 0: {  // cut short
      QByteArray bytes = GoodPicture(ignored);
      what += " cut";
      // Drops at least one byte: 1000 bytes keep 0 to 999. The max keeps the range valid when
      // there are no bytes.
      return bytes.left(random_.Uniform(0, std::max(0, int(bytes.size()) - 1)));
    }
    case 1: {  // bytes flipped
      QByteArray bytes = GoodPicture(ignored);
      // A position can be hit twice and a new value can equal the old, so the result may still
      // decode.
      for (int i = random_.Uniform(1, 8); i > 0 && !bytes.isEmpty(); --i)
        bytes[random_.Uniform(0, int(bytes.size()) - 1)] = char(random_.Uniform(0, 255));
      what += " flipped";
      return bytes;
    }
    case 2: {  // a known signature and then noise
      // The lengths are given because some signatures contain zero bytes, where a plain C string
      // would end.
      static const QByteArray signatures[] = {QByteArray("BM"),
                                              QByteArray("\xFF\xD8\xFF\xE0", 4),
                                              QByteArray("\x89PNG\r\n\x1A\n", 8),
                                              QByteArray("II*\0", 4),
                                              QByteArray("\xFF\x4F\xFF\x51", 4),
                                              QByteArray("\0\0\2\0", 4),
                                              QByteArray("\0\0\1\0", 4)};
      QByteArray bytes = random_.Pick(signatures);
      for (int i = random_.Uniform(0, 300); i > 0; --i) bytes.append(char(random_.Uniform(0, 255)));
      what += " signature+noise";
      return bytes;
    }
    case 3:
      what += " empty";
      return {};
    default: {
      const char* name = random_.Pick(kBadFixtures);
      what += std::string(" fixture ") + name;
      return FixtureBytes(name);
    }
  }
}

void Generator::CheckDecodes(const QByteArray& bytes, const QImage& image) {
  const QString scratch = ImagePath(QStringLiteral("scratch"));
  WriteFile(scratch, bytes, false);
  const RefPtr ref = references_.Of(scratch);
  QFile::remove(scratch);
  // The size is compared first: the loops then index pixels only when both pictures have the same
  // dimensions. Bytes that did not decode have width 0 and fail here.
  bool same = ref->width == image.width() && ref->height == image.height();
  for (int y = 0; same && y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; same && x < image.width(); ++x)
      same = (ref->pixels[std::size_t(y) * ref->width + x] | 0xFF000000u) == (row[x] | 0xFF000000u);
  }
  if (!same) violation_("a lossless file does not decode to the pixels written into it");
}

LoadPlan Generator::MakeLoadPlan(const QString& currentPath) {
  LoadPlan plan;
  std::string what;
  // The weights sum to 94, not 100, so they are shares and not percentages.
  switch (random_.Weighted({20, 40, 8, 13, 7, 3, 3})) {
    case 0:
      plan.what = "cancel";
      return plan;
    case 1:
      plan.path = WriteToPool(GoodPicture(what));
      plan.what = "good" + what;
      break;
    case 2:
      // Before the first load there is no file to repeat, so the whole plan is drawn again.
      if (currentPath.isEmpty()) return MakeLoadPlan(currentPath);
      plan.path = currentPath;
      plan.what = "same file again";
      break;
    case 3:
      plan.path = WriteToPool(DamagedPicture(what));
      plan.what = "damaged" + what;
      break;
    case 4:
      plan.path =
          ImagePath(QStringLiteral("fehlt ") + QString::number(random_.Uniform(0, 3)) + ".png");
      QFile::remove(plan.path);
      plan.what = "missing file";
      break;
    case 5:
      plan.path = QDir(root_).filePath(QStringLiteral("kein Ordner/bild.bmp"));
      plan.what = "missing folder";
      // Returns with accepted still false but a path set, unlike a cancel, whose path is empty.
      return plan;  // the dialog refuses it
    default: {      // a path longer than 259 characters
      // Two names of 120 characters with "/images/" and "/Bild 0.bmp" make 260 characters even
      // before root_ is counted. Each name is 240 bytes in UTF-8, within the usual limit of 255
      // for one name.
      const QString folder = ImagePath(QString(120, u'ü') + "/" + QString(120, u'ß'));
      QDir().mkpath(folder);
      const QByteArray bytes = GoodPicture(what);
      plan.path = folder + "/Bild " + QString::number(random_.Uniform(0, 1)) + ".bmp";
      WriteFile(plan.path, bytes, random_.Chance(0.5));
      plan.what = "long path" + what;
      break;
    }
  }
  plan.accepted = true;
  switch (random_.Weighted({15, 10, 35, 40})) {
    case 0:
      plan.prompt = std::nullopt;
      break;
    case 1:
      // An empty text that is confirmed, as opposed to nullopt, which stands for Escape.
      plan.prompt = QString();
      break;
    case 2:
      plan.prompt = QStringLiteral("#AreaGadget");
      break;
    default:
      plan.prompt = random_.Chance(0.3) ? TextWithBreaks() : RandomText();
      break;
  }
  plan.clickOk = random_.Chance(0.3);
  // Without a prompt text the && skips the draw, so an Escape uses one draw fewer.
  plan.pasted = plan.prompt && random_.Chance(0.4);
  return plan;
}

// Builds the writes along with the content after each of them, so states holds one entry more than
// writes and states[i] is the content before writes[i].
FileRace Generator::PlanFileRace(const QByteArray& before, const Reference& shown) {
  FileRace race;
  race.states.push_back(before);
  std::string ignored;
  const auto apply = [&race](FileRace::Write write) {
    // The new state must be computed before the write is moved into the list, as its bytes are
    // gone afterwards.
    race.states.push_back(Applied(race.states.back(), write));
    race.writes.push_back(std::move(write));
  };
  const int kind = random_.Weighted({4, 2, 3});
  if (kind == 1) {  // cut short
    race.what = "truncated";
    apply({0, random_.Uniform(0, int(std::max<qsizetype>(0, before.size() - 1))), 0, {}});
    return race;
  }
  // A new picture, often of the same size, written in pieces: over the old bytes, or after
  // truncating the file as most programs save.
  const bool sameSize = !shown.none() && random_.Chance(0.5);
  const QByteArray after = GoodPicture(
      ignored, sameSize ? std::optional(QSize(shown.width, shown.height)) : std::nullopt);
  const bool truncate = kind == 0;
  race.what = truncate ? "rewritten" : "overwritten in place";
  const int pieces = random_.Uniform(1, 8);
  qsizetype done = 0;
  if (truncate) apply({0, 0, 0, {}});
  for (int i = 1; i <= pieces; ++i) {
    // The last piece takes the rounding remainder: 10 bytes in 3 pieces end at 3, 6 and 10. With
    // fewer bytes than pieces some pieces are empty.
    const qsizetype end = i == pieces ? after.size() : after.size() * i / pieces;
    apply({done == 0 ? 0 : random_.Uniform(0, 400), -1, done, after.mid(done, end - done)});
    done = end;
  }
  return race;
}

}  // namespace soak

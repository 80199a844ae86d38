/*
 * Predicts the editor's text and pixels from the gestures and loads it is told about. Load folds
 * the lines so far into prefix and starts an empty area list; Press then picks an area, and
 * Release creates, moves or deletes one and rebuilds its code line. The Expected functions derive
 * text and pixels from that state without changing it. Pictures come from References, which reads
 * a file anew on each request but reuses the decoded result for equal bytes.
 */
#include "tests/app/soak/model.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "app/code_lines.h"
#include "app/control_numbers.h"
#include "gui/gui.h"
#include "imaging/loader.h"
#include "zonemap/internal/tint.h"

namespace soak {
namespace {

using namespace editor;

const QPoint kPicturePlace(kPictureX, kPictureY);

// Reduces a 64-bit sum modulo 2^32, so 2147483647 + 1 becomes -2147483648 without the undefined
// overflow of a 32-bit addition.
std::int32_t Wrap(std::int64_t value) {
  return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

}  // namespace

RefPtr References::Of(const QString& path) {
  static const RefPtr none = std::make_shared<Reference>();
  QFile file(path);
  // A file that can't be opened gives a shared empty reference, never a null pointer.
  if (!file.open(QIODevice::ReadOnly)) return none;
  return OfBytes(file.readAll());
}

RefPtr References::OfBytes(const QByteArray& bytes) {
  if (auto it = cache_.find(bytes); it != cache_.end()) return *it;
  auto ref = std::make_shared<Reference>();
  const std::optional<imaging::Picture> picture =
      imaging::DecodePicture(
          imaging::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()))
          .picture;
  // Bytes that don't decode leave the reference empty, and that result is cached as well.
  if (picture) {
    ref->width = picture->width, ref->height = picture->height;
    ref->pixels.assign(picture->pixels.get(),
                       picture->pixels.get() + std::size_t(ref->width) * ref->height);
    ref->opaque = std::all_of(ref->pixels.begin(), ref->pixels.end(),
                              [](std::uint32_t p) { return p >> 24 == 0xFF; });
  }
  // Emptying the cache frees no reference still in use, since callers share ownership through
  // RefPtr.
  if (cache_.size() > 256) cache_.clear();
  cache_.insert(bytes, ref);
  return ref;
}

std::uint32_t Brighten(std::uint32_t p) {
  const auto c = [](std::uint32_t v) {
    // The sum is taken as a signed int, so a value below zero would clamp to 1 and not wrap to a
    // huge unsigned number.
    return std::uint32_t(std::clamp(int(v) + zonemap::kTintStep, 1, 255));
  };
  return std::max(p >> 24, zonemap::kTintedAlpha) << 24 | c((p >> 16) & 0xFF) << 16 |
         c((p >> 8) & 0xFF) << 8 | c(p & 0xFF);
}

std::int32_t RoundedDistance(std::int64_t dx, std::int64_t dy) {
  const std::int64_t d2 = dx * dx + dy * dy;
  // The floating-point root is only a first guess; the two loops correct it to the largest r with
  // r * r <= d2.
  auto r = std::int64_t(std::sqrt(double(d2)));
  while (r * r > d2) --r;
  while ((r + 1) * (r + 1) <= d2) ++r;
  // For (2, 2), d2 = 8 and r = 2: 8 - 4 > 2, so the result is 3. For (1, 1), d2 = 2 and r = 1: 1 >
  // 1 fails, so it stays 1. A tie can't occur, as (r + 1/2)^2 is no integer.
  return std::int32_t(d2 - r * r > r ? r + 1 : r);  // d2 >= r^2 + r + 1 lies past r + 1/2
}

QRect Candidates(const ZonemapArea& a, QSize picture) {
  std::int64_t l, t, r, b;
  if (a.type == kZonemapBox) {
    // The box's border is left out: x = 10 and width = 5 give columns 11 to 14. A width of 1 or
    // less, negative ones included, ends as an empty range.
    l = std::int64_t(a.x) + 1, t = std::int64_t(a.y) + 1;
    r = std::int64_t(a.x) + a.width - 1, b = std::int64_t(a.y) + a.height - 1;
  } else if (a.type == kZonemapCircle && a.radius >= 0) {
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

void Model::Load(const QString& editorText, const QString& gadgetName, const QString& path,
                 References& references) {
  // Must run before areas is cleared, because ExpectedText builds its result from the old areas'
  // lines.
  prefix = edited ? editorText : ExpectedText();
  prefixLines = prefix.isEmpty() ? 0 : int(prefix.count(u'\n')) + 1;
  edited = false;
  areas.clear();
  dragging = false;
  selected = -1;
  gadget = gadgetName;
  currentPath = path;
  QFile file(path);
  // Keeps a file that can't be opened (nullopt) apart from one that is empty.
  loadedBytes = file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
  shown = references.Of(path);
  highlighted = false;
  pictureChanged = true;
  loaded = true;
}

void Model::Press(QPoint cursor) {
  press = cursor - kPicturePlace;
  selected = -1;
  if (gui::ControlState(kMoveOption) || gui::ControlState(kDeleteOption)) {
    // The first match wins, so where areas overlap the oldest one is selected.
    for (std::size_t k = 0; k < areas.size(); ++k) {
      if (zonemap::Contains(areas[k].area, press.x(), press.y())) {
        selected = int(k);
        break;
      }
    }
  }
  dragging = true;
}
Outcome Model::Release(QPoint cursor, References& references) {
  const QPoint release = cursor - kPicturePlace;
  // Taken over before any line is built, so a move also writes the field's current text into the
  // moved area's line.
  areaId = fieldText;
  const std::int32_t dx = release.x() - press.x(), dy = release.y() - press.y();
  Outcome outcome = Outcome::kMissed;
  // The options are read again at release. A press made under create leaves selected at -1, so a
  // release under move or delete then counts as missed.
  if (gui::ControlState(kCreateOption)) {
    ZonemapArea a{.gadget = kPictureControl, .id = kAreaId, .x = press.x(), .y = press.y()};
    if (gui::ControlState(kBoxOption)) {
      // Dragging left or up keeps the negative size, for which Candidates gives no pixels.
      a.width = dx, a.height = dy, a.type = kZonemapBox, a.radius = kZonemapDefaultRadius;
    } else {
      a.type = kZonemapCircle, a.radius = RoundedDistance(dx, dy);
    }
    areas.push_back({a, CodeLine_Build(gadget, areaId, a)});
    outcome = Outcome::kCreated;
  } else if (gui::ControlState(kMoveOption) && selected >= 0) {
    ZonemapArea& a = areas[std::size_t(selected)].area;
    a.x = Wrap(std::int64_t(a.x) + dx);
    a.y = Wrap(std::int64_t(a.y) + dy);
    areas[std::size_t(selected)].line = CodeLine_Build(gadget, areaId, a);
    outcome = Outcome::kMoved;
  } else if (gui::ControlState(kDeleteOption) && selected >= 0) {
    areas.erase(areas.begin() + selected);
    outcome = Outcome::kDeleted;
  }
  // Done after a miss too: the file is read again, so a change on disk since the last load shows
  // up here.
  shown = references.Of(currentPath);
  highlighted = true;
  pictureChanged = true;
  dragging = false;
  lastSelected = selected;
  selected = -1;
  return outcome;
}

QString Model::ExpectedText() const {
  QStringList lines;
  for (const ShadowArea& a : areas) lines << a.line;
  QString own = lines.join(u'\n');
  if (prefix.isEmpty()) return own;
  // Without areas no line break follows the prefix: "A" stays "A", while one area line "B" gives
  // "A\nB".
  return areas.empty() ? prefix : prefix + u'\n' + own;
}

std::uint32_t Model::ExpectedPixel(QPoint p) const {
  // p must lie inside the shown picture; the index is not checked.
  const std::uint32_t plain = shown->pixels[std::size_t(p.y()) * shown->width + p.x()];
  if (!highlighted) return plain;
  const bool inside = std::any_of(areas.begin(), areas.end(), [&](const ShadowArea& a) {
    return zonemap::Contains(a.area, p.x(), p.y());
  });
  return inside ? Brighten(plain) : plain;
}

std::vector<std::uint32_t> Model::ExpectedPixels() const {
  std::vector<std::uint32_t> pixels = shown->pixels;
  if (!highlighted) return pixels;
  const QSize size(shown->width, shown->height);
  // Pixels are marked first and brightened afterwards, so one covered by two areas is tinted once.
  std::vector<bool> inside(pixels.size());
  for (const ShadowArea& a : areas) {
    const QRect c = Candidates(a.area, size);
    for (int y = c.top(); y <= c.bottom(); ++y)
      for (int x = c.left(); x <= c.right(); ++x)
        if (zonemap::Contains(a.area, x, y)) inside[std::size_t(y) * size.width() + x] = true;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (inside[i]) pixels[i] = Brighten(pixels[i]);
  return pixels;
}

}  // namespace soak

#pragma once
// The soak's model of the editor: what the area list, the code editor and the picture control
// should hold after each event, worked out independently of the editor's own code.

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "zonemap/internal/area_list.h"

namespace soak {

// The untinted content of one file as the picture loader reads it.
struct Reference {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top first; empty for no picture
  bool none() const { return pixels.empty(); }
  bool opaque = true;
};
using RefPtr = std::shared_ptr<const Reference>;

// The references of file contents, each decoded once.
class References {
 public:
  // Whatever `path` holds now.
  RefPtr Of(const QString& path);
  // The bytes themselves are decoded, not the file again: it may have changed since.
  RefPtr OfBytes(const QByteArray& bytes);

 private:
  QHash<QByteArray, RefPtr> cache_;
};

// Brightening by the tint rule: the tint step added to red, green and blue, each clamped to 1..255,
// alpha raised to the tinted floor.
std::uint32_t Brighten(std::uint32_t p);
// The radius the editor gives a circle: the distance rounded to the nearest integer,
// computed here in integers alone.
std::int32_t RoundedDistance(std::int64_t dx, std::int64_t dy);
// The pixels an area can cover: a superset of what zonemap::Contains accepts.
QRect Candidates(const ZonemapArea& a, QSize picture);

struct ShadowArea {
  ZonemapArea area;
  QString line;  // the line the editor should hold for it
};

// What a gesture's release did.
enum class Outcome { kCreated, kMoved, kDeleted, kMissed };

struct Model {
  // A picture loaded from `path` with the gadget name given: the earlier lines stay (as
  // `editorText`, when the user edited them), the areas and the gesture go.
  void Load(const QString& editorText, const QString& gadgetName, const QString& path,
            References& references);
  // A press on the picture and the release that ends the gesture, in client coordinates,
  // under the options the window shows.
  void Press(QPoint cursor);
  Outcome Release(QPoint cursor, References& references);

  QString ExpectedText() const;
  // The picture as shown: the untinted file content, every current area tinted once after a
  // highlight pass.
  std::uint32_t ExpectedPixel(QPoint p) const;
  std::vector<std::uint32_t> ExpectedPixels() const;

  std::vector<ShadowArea> areas;
  QString prefix;  // the earlier pictures' lines, as the editor held them at the last load
  int prefixLines = 0;
  bool edited = false;  // the user changed the code editor's text since the last load
  bool dragging = false;
  QPoint press;
  int selected = -1;
  int lastSelected = -1;  // the area the latest release moved or deleted
  QString gadget;
  QString areaId = QStringLiteral("#AreaID");
  QString fieldText = QStringLiteral("#AreaID");
  QString currentPath;
  std::optional<QByteArray> loadedBytes;
  RefPtr shown = std::make_shared<Reference>();
  bool highlighted = false;
  bool loaded = false;
  bool pictureChanged = false;
};

}  // namespace soak

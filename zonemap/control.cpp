// The records of picture controls: creating, freeing and resetting them.
#include "zonemap/internal/control.h"

#include <map>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "gui/gui.h"
#include "imaging/picture_view.h"
#include "zonemap/for_testing.h"
#include "zonemap/internal/area_list.h"

namespace zonemap {
namespace {

bool reuse_pictures = true;

// The records by gadget number. The control's user data points at its record; a lookup
// checks both, so foreign user data is never taken for a record.
std::map<int, std::unique_ptr<ZonemapControl>>& Records() {
  static std::map<int, std::unique_ptr<ZonemapControl>> records;
  return records;
}

void Show(const ZonemapControl& record) {
  gui::SetPicture(record.gadget, imaging::PictureView(imaging::GetPicture(record.image)));
}

}  // namespace

void Describe(const ZonemapControl& record, std::size_t areas) {
  const QString file = QFileInfo(QFile::decodeName(record.file.c_str())).fileName();
  const imaging::Picture* picture = imaging::GetPicture(record.image);
  QString description;
  if (!picture) {
    description = QStringLiteral("%1, kein Bild").arg(file);
  } else {
    const QString brightened = areas == 0   ? QStringLiteral("keine Bereiche")
                               : areas == 1 ? QStringLiteral("1 Bereich")
                                            : QStringLiteral("%1 Bereiche").arg(areas);
    description = QStringLiteral("%1, %2 × %3 Pixel, %4")
                      .arg(file)
                      .arg(picture->width)
                      .arg(picture->height)
                      .arg(brightened);
  }
  gui::SetControlAccessibleText(record.gadget, QStringLiteral("Bild"), description);
}

ZonemapControl* Record(int gadget) {
  auto it = Records().find(gadget);
  if (it == Records().end() || !gui::IsControl(gadget) ||
      gui::ControlData(gadget) != reinterpret_cast<std::intptr_t>(it->second.get())) {
    return nullptr;
  }
  return it->second.get();
}

std::int32_t LiveControls() {
  return std::int32_t(Records().size());
}

void SetPictureReuseForTesting(bool on) {
  reuse_pictures = on;
}
bool PictureReuse() {
  return reuse_pictures;
}

imaging::VersionMatch LookAtFile(ZonemapControl& record) {
  const imaging::Picture* shown = imaging::GetPicture(record.image);
  if (!reuse_pictures || !shown || !record.cache.Holds(*shown)) {
    return imaging::VersionMatch::kChanged;
  }
  return imaging::MatchFileVersion(record.file.c_str(), record.cache.version());
}

namespace {

// Decodes the control's file into its `image`, and keeps its untinted pixels while reuse is
// on. The cache carries the very version that was decoded, so that a file changed at any
// moment is read again at the next reset.
void LoadFromFile(ZonemapControl& record, int flags, int readings = imaging::kMaxReadings) {
  record.cache.Forget();
  FileVersion version;
  record.image = imaging::LoadPicture(record.file, flags, &version, readings);
  const imaging::Picture* picture = imaging::GetPicture(record.image);
  if (reuse_pictures && picture) record.cache.Keep(*picture, std::move(version));
}

}  // namespace

void ResetPicture(ZonemapControl& record, imaging::VersionMatch look) {
  record.highlighted = 0;
  if (imaging::Unchanged(look)) {
    imaging::Picture* shown = imaging::GetPicture(record.image);
    for (const QRect& rect : record.cache.Restore(*shown)) gui::RepaintPicture(record.gadget, rect);
  } else {
    gui::SetPicture(record.gadget, QImage());
    imaging::FreePicture(record.image);
    LoadFromFile(record, 0, imaging::ReadingsAfter(look));
    Show(record);
  }
  Describe(record, 0);
}

std::intptr_t CreateControl(int gadget, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, const std::string& file, std::int32_t tint,
                            std::int32_t flags) {
  auto record = std::make_unique<ZonemapControl>();
  record->file = file;
  record->tint = tint;
  record->x = x;
  record->y = y;
  LoadFromFile(*record, flags);
  if (width > 0 && height > 0) {
    record->cache.Forget();  // the shown picture is no longer the file's
    // A size that cannot be made, or no memory for it: no picture, rather than one of
    // another size than asked for.
    if (!imaging::ScalePicture(record->image, width, height)) {
      imaging::FreePicture(record->image);
      record->image = 0;
    }
  }

  const int number =
      gui::CreatePictureControl(gadget, x, y, std::max(width, 0), std::max(height, 0));
  if (number < 0) {  // no control: give the picture back and count nothing
    imaging::FreePicture(record->image);
    return 0;
  }
  record->gadget = number;
  Show(*record);
  Describe(*record, 0);
  gui::SetControlData(number, reinterpret_cast<std::intptr_t>(record.get()));
  Records()[number] = std::move(record);
  return gadget == gui::kPickNumber ? std::intptr_t(number)
                                    : std::intptr_t(gui::ControlHandle(number));
}

void FreeControl(ZonemapControl& record) {
  const int gadget = record.gadget;
  gui::SetPicture(gadget, QImage());  // nothing may paint pixels that are about to go
  imaging::FreePicture(record.image);
  gui::FreeControl(gadget);
  Records().erase(gadget);
  DeleteAreasOf(gadget);
}

}  // namespace zonemap

/*
 * Keeps decoded pictures in one map keyed by number, and every public call goes through that map.
 * A picture enters by loading or by adding, both ending in AddPicture, and leaves by being freed.
 * Lookups go through GetPicture, so an unknown number gives 0, false or nullptr rather than an
 * error. Map nodes stay put, so adding or freeing one picture leaves pointers to the others valid.
 */
#include "imaging/store.h"

#include <map>

#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "imaging/scale.h"

namespace imaging {
namespace {

std::map<PictureId, Picture>& Pictures() {
  static std::map<PictureId, Picture> pictures;
  return pictures;
}

// The map iterates in ascending order, so the first mismatch is the lowest gap: with 1, 2 and 4 in
// use the result is 3. A freed number is therefore handed out again.
PictureId FreeNumber() {
  PictureId id = 1;
  for (const auto& [used, picture] : Pictures()) {
    if (used != id) break;
    ++id;
  }
  return id;
}

}  // namespace

PictureId LoadPicture(const std::string& path, int /*flags*/, FileVersion* read, int readings) {
  std::optional<Picture> picture = ReadPicture(path.c_str(), read, readings).picture;
  return picture ? AddPicture(std::move(*picture)) : 0;
}

PictureId AddPicture(Picture picture) {
  PictureId id = FreeNumber();
  Pictures().emplace(id, std::move(picture));
  return id;
}

void FreePicture(PictureId id) {
  Pictures().erase(id);
}

std::size_t PictureCountForTesting() {
  return Pictures().size();
}

void FreeAllPictures() {
  Pictures().clear();
}

Picture* GetPicture(PictureId id) {
  auto it = Pictures().find(id);
  return it == Pictures().end() ? nullptr : &it->second;
}

bool IsPicture(PictureId id) {
  return GetPicture(id) != nullptr;
}

int PictureWidth(PictureId id) {
  const Picture* p = GetPicture(id);
  return p ? p->width : 0;
}

int PictureHeight(PictureId id) {
  const Picture* p = GetPicture(id);
  return p ? p->height : 0;
}

std::uint32_t ReadPixelForTesting(PictureId id, int x, int y) {
  const Picture* p = GetPicture(id);
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  return p->row(y)[x] & 0xFFFFFFu;
}

void WritePixelForTesting(PictureId id, int x, int y, std::uint32_t rgb) {
  Picture* p = GetPicture(id);
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  std::uint32_t& pixel = p->row(y)[x];
  pixel = (pixel & 0xFF000000u) | (rgb & 0xFFFFFFu);
}

bool ScalePicture(PictureId id, int width, int height) {
  Picture* p = GetPicture(id);
  if (!p) return false;
  // Scaled into a separate picture first, so a failure leaves the stored one untouched. Row
  // pointers taken earlier are stale after the move.
  std::optional<Picture> scaled = Scale(*p, width, height);
  if (!scaled) return false;
  *p = std::move(*scaled);
  return true;
}

}  // namespace imaging

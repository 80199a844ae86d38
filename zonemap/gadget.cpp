// The picture control's procedures for programs (zonemap.h): each finds what it is given and
// hands the work to the control's own parts, which call none of these.
#include "zonemap/zonemap.h"

#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/internal/highlight.h"

using zonemap::Record;

// Returns the control's number when `gadget` is gui::kPickNumber, its handle otherwise, and 0 when
// no control could be made. A file that gives no picture still gives a control.
std::intptr_t ZonemapGadget(int gadget, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, const std::string& file, std::int32_t tint,
                            std::int32_t flags) {
  return zonemap::CreateControl(gadget, x, y, width, height, file, tint, flags);
}

// Deletes the control's areas too, so pointers to them end here; a second call finds no record and
// returns 0.
int ZonemapGadget_Free(int gadget) {
  ZonemapControl* record = Record(gadget);
  if (!record) return 0;
  zonemap::FreeControl(*record);
  return 1;
}

int ZonemapGadget_ResetImage(int gadget) {
  ZonemapControl* record = Record(gadget);
  if (!record) return 0;
  // The look comes first because its result decides whether kept pixels are copied back or the
  // file is decoded again.
  zonemap::ResetPicture(*record, zonemap::LookAtFile(*record));
  return 1;
}

int ZonemapGadget_AddArea(int gadget, std::int32_t id, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, std::int32_t type,
                          std::int32_t radius) {
  if (!Record(gadget)) return 0;
  // Appended last, so where areas overlap the hit test finds the older one. An unknown type is
  // stored too, but contains no point.
  zonemap::Areas().push_back({.gadget = gadget,
                              .id = id,
                              .x = x,
                              .y = y,
                              .height = height,
                              .width = width,
                              .type = type,
                              .radius = radius});
  return 1;
}

int ZonemapGadget_MoveArea(ZonemapArea* area, std::int32_t x, std::int32_t y) {
  // The area is matched by address: a copy with equal values gives 0. Only the list changes, not
  // the pixels shown.
  return zonemap::MoveArea(area, x, y) ? 1 : 0;
}

int ZonemapGadget_DeleteArea(const ZonemapArea* area) {
  return zonemap::DeleteArea(area) ? 1 : 0;
}

const ZonemapArea* ZonemapGadget_AreaByIndex(std::int32_t index) {
  // The index counts the areas of all controls together, and deleting one shifts those after it.
  return zonemap::AreaByIndex(index);
}

void ZonemapGadget_ClearAreas() {
  zonemap::Areas().clear();
}

int ZonemapGadget_Highlight(int gadget, std::int32_t id) {
  ZonemapControl* record = Record(gadget);
  if (!record) return 0;
  zonemap::Highlight(*record, id);
  return 1;
}

ZonemapHit ZonemapGadget_AreaAt(int gadget, std::int32_t /*id*/, std::int32_t x, std::int32_t y) {
  if (!Record(gadget)) return {};
  return zonemap::AreaAt(x, y);
}

int ZonemapGadget_AreaCoversPicture(int gadget, const ZonemapArea& area) {
  const ZonemapControl* record = Record(gadget);
  // A box at x = 99 on a picture 100 wide gives 0: its first inside pixel, 100, is clamped to 99,
  // which is not beyond its edge.
  return record && zonemap::CoversPicture(area, imaging::GetPicture(record->image)) ? 1 : 0;
}

int ZonemapGadget_ResetAndHighlight(int gadget, std::int32_t id) {
  ZonemapControl* record = Record(gadget);
  if (!record) return 0;
  zonemap::ResetAndHighlight(*record, id);
  return 1;
}

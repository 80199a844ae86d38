#pragma once
// The area-map picture control: a picture shown in a window, a list of box and circle areas
// over it, a pass that tints every pixel inside an area, and a hit test. This header is all
// that a program (the editor among them) may use of it, with pasted_lines.h for the lines
// pasted from the editor; zonemap/internal/ is the control's own.

#include <cstdint>
#include <string>

// The two area types, and the radius a box line's area carries.
inline constexpr std::int32_t kZonemapBox = 0;
inline constexpr std::int32_t kZonemapCircle = 1;
inline constexpr std::int32_t kZonemapDefaultRadius = 10;

// One area. Fields in their stored order; a box (kZonemapBox) has the corner where the drag
// started and signed extents, a circle (kZonemapCircle) its centre and radius; any other type
// covers nothing.
struct ZonemapArea {
  std::int32_t gadget = 0;
  std::int32_t id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t type = 0;
  std::int32_t radius = 0;
};

// The hit test's two results: the area found, which stays valid until that area is
// deleted, and its index in the area list; nullptr and -1 when no area contains the point.
struct ZonemapHit {
  ZonemapArea* area = nullptr;
  std::int32_t index = -1;
};

// Creates picture control `gadget` (-1: a number picked for it) at (x, y) showing the picture
// in `file`, scaled to width x height when both are positive (no picture when it cannot be
// scaled to that size). `tint` 1 brightens the areas, -1 darkens them, anything else leaves
// them unchanged. Returns the picked number when `gadget` was -1, otherwise the control's
// native window handle; 0 when the control could not be created.
std::intptr_t ZonemapGadget(int gadget, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, const std::string& file, std::int32_t tint,
                            std::int32_t flags);
// Frees the control, its picture and all its areas. 1 when freed, 0 when there was none.
int ZonemapGadget_Free(int gadget);
// Shows the untinted picture of the control's file again (none when it cannot be read).
// 1 when the control exists, 0 otherwise.
int ZonemapGadget_ResetImage(int gadget);
// Appends an area to the area list. 0, adding nothing, when the control does not exist.
// The six-argument form of a generated box line takes a box of the default radius.
int ZonemapGadget_AddArea(int gadget, std::int32_t id, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, std::int32_t type = kZonemapBox,
                          std::int32_t radius = kZonemapDefaultRadius);
// Moves an area, given by the reference the hit test returned, to (x, y); its other fields
// stay. 1 when moved, 0 for a reference that is not in the area list.
int ZonemapGadget_MoveArea(ZonemapArea* area, std::int32_t x, std::int32_t y);
// Deletes an area given by the reference the hit test returned; the later areas move one
// index down. 1 when deleted, 0 for a reference that is not in the area list.
int ZonemapGadget_DeleteArea(const ZonemapArea* area);
// The area at this index of the area list, of any gadget and id: the areas in list order,
// from 0 on; nullptr for an index outside the list. It stays valid until that area is deleted.
const ZonemapArea* ZonemapGadget_AreaByIndex(std::int32_t index);
// Empties the area list, of every control.
void ZonemapGadget_ClearAreas();
// Tints every pixel of the control's picture that lies inside an area of this gadget and id,
// once, and shows the result. 1 when done, 0 when the control does not exist.
int ZonemapGadget_Highlight(int gadget, std::int32_t id);
// The first area of the list, of any gadget and id, that contains (x, y); none when the
// control does not exist.
ZonemapHit ZonemapGadget_AreaAt(int gadget, std::int32_t id, std::int32_t x, std::int32_t y);
// 1 when the area, which need not be in the area list, contains at least one pixel of the
// control's picture, so that it can be tinted and found again; 0 when it contains none, when
// the control shows no picture and when the control does not exist.
int ZonemapGadget_AreaCoversPicture(int gadget, const ZonemapArea& area);
// Shows what ZonemapGadget_ResetImage followed by ZonemapGadget_Highlight(gadget, id) shows,
// in one step: while the untinted picture is kept and one pass of the same tint is shown,
// only the areas that came or went since that pass are restored, tinted and repainted.
// 1 when done, 0 when the control does not exist.
int ZonemapGadget_ResetAndHighlight(int gadget, std::int32_t id);

#pragma once
// A picture control's own record, kept as the control's user data.

#include "zonemap/internal/boundary.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/store.h"
#include "zonemap/internal/picture_cache.h"

struct ZonemapControl {
  int gadget = 0;
  std::string file;              // every reset reads this file again
  imaging::PictureId image = 0;  // the picture shown; 0 for none
  std::int32_t tint = 0;         // 1 brightens, -1 darkens, anything else leaves as is
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t highlighted = 0;  // 1 after a highlight pass, 0 after creation and reset

  zonemap::PictureCache cache;  // the untinted picture, while picture reuse is on
};

namespace zonemap {

// The record of a live control, or nullptr.
ZonemapControl* Record(int gadget);
// Creates a control and its record, as ZonemapGadget describes (zonemap.h).
std::intptr_t CreateControl(int gadget, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, const std::string& file, std::int32_t tint,
                            std::int32_t flags);
// Frees the control, its picture, its record and all its areas.
void FreeControl(ZonemapControl& record);
// Controls created and not yet freed: the records kept.
std::int32_t LiveControls();

// Whether decoded pictures are reused (zonemap/for_testing.h turns it off to compare): a reset
// then keeps the untinted picture while its file is the version decoded
// (imaging::MatchFileVersion).
bool PictureReuse();

// Looks at the control's file, once a gesture, when reuse is on and the untinted pixels of the
// shown picture are kept: whether the file is still the version they were decoded from, and
// how that is known. kChanged, without looking, when nothing is kept.
imaging::VersionMatch LookAtFile(ZonemapControl& record);

// Tells assistive technology what the control shows: named "Bild", described by the file's
// name, the picture's size and the number of areas brightened on it (or that it shows no
// picture).
void Describe(const ZonemapControl& record, std::size_t areas);

// Puts the untinted picture back after that look: copies the kept pixels back over what was
// tinted while the file is unchanged, and decodes the file again otherwise.
void ResetPicture(ZonemapControl& record, imaging::VersionMatch look);

}  // namespace zonemap

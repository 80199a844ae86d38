// clickable-picture PICTURE: shows the picture at the top left of a window, brightens the areas
// pasted below from Zonemap Editor, and for each left click prints the area under it,
// "area INDEX id ID", or "none". Closing the window ends it.
#include <cstdio>
#include <set>
#include <string>

#include "gui/program.h"
#include "imaging/program.h"
#include "zonemap/pasted_lines.h"

namespace {

// The gadget name to type at the editor's prompt: the picture control's number.
constexpr int kPicture = 1;

void AddAreas() {
  // Declare the area IDs of the lines here, for example: constexpr int kDoor = 1;
  // Lines from Zonemap Editor:
  // End of lines.
}

// Brightens every area of the picture: the highlight pass tints the areas of one ID at a time.
void Highlight() {
  std::set<int> ids;
  for (int i = 0; const ZonemapArea* area = ZonemapGadget_AreaByIndex(i); ++i)
    if (area->gadget == kPicture) ids.insert(area->id);
  for (int id : ids) ZonemapGadget_Highlight(kPicture, id);
}

// The picture lies at the window's top left, so a point of the window is a point of the picture.
void PrintArea(QPoint point) {
  const ZonemapHit hit = point == QPoint(-1, -1)  // outside the window
                             ? ZonemapHit{}
                             : ZonemapGadget_AreaAt(kPicture, 0, point.x(), point.y());
  if (hit.area)
    std::printf("area %d id %d\n", int(hit.index), int(hit.area->id));
  else
    std::printf("none\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clickable-picture PICTURE\n");
    return 2;
  }
  const std::string file = argv[1];
  if (!gui::Init(argc, argv)) {
    std::fprintf(stderr,
                 "clickable-picture: no X server (DISPLAY) or Wayland compositor answers\n");
    return 1;
  }
  imaging::EnableAllDecoders();
  gui::OpenWindow(0, 0, 0, 800, 600, "Clickable picture");
  ZonemapGadget(kPicture, 0, 0, 0, 0, file, 1, 0);  // tint 1: the areas are brightened
  AddAreas();
  Highlight();
  for (;;) {
    const gui::Event event = gui::WaitEvent();
    if (event.kind == gui::kCloseRequest) break;
    // Every left click ends in one release, on the picture or elsewhere in the window.
    if (event.kind == gui::kLeftRelease) PrintArea(event.cursor);
  }
  ZonemapGadget_Free(kPicture);
  gui::ReleaseApplication();
  return 0;
}

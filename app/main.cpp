// The Zonemap Editor: mark boxes and circles on a picture, copy the generated code lines.
#include "app/editor_state.h"
#include "app/gestures.h"
#include "app/main_window.h"
#include "gui/gui.h"
#include "imaging/loader.h"
#include "imaging/store.h"
#include "zonemap/zonemap.h"

int main(int argc, char** argv) {
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();  // in the trying order of imaging::kDecoders
  editor::EditorState state;
  ZonemapGadget_ClearAreas();
  editor::MainWindow_Create(state);
  editor::Editor_RunEventLoop(state);
  gui::ReleaseApplication();
  imaging::FreeAllPictures();
  return 0;
}

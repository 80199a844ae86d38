#pragma once
// The values the editor keeps for the whole run.

#include <cstdint>
#include <memory>

#include <QPoint>
#include <QString>

#include "app/area_lines.h"
#include "zonemap/zonemap.h"

namespace editor {

struct EditorState {
  QString areaIdText = QStringLiteral("#AreaID");
  QString gadgetName;
  bool dragging = false;
  QPoint press;  // where the open gesture began, in picture coordinates
  ZonemapArea* selected = nullptr;
  std::int32_t selectedIndex = -1;
  // Which line of the code editor is which area's; made with the main window.
  std::unique_ptr<AreaLines> lines;

  // Ends any open gesture, forgetting the selected area.
  void endGesture() {
    dragging = false;
    selected = nullptr;
    selectedIndex = -1;
  }
};

}  // namespace editor

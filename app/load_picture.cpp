#include "app/load_picture.h"

#include <QFile>

#include "app/code_lines.h"
#include "app/control_numbers.h"
#include "gui/gui.h"

namespace editor {

void Editor_LoadPicture(EditorState& state) {
  const QString path = gui::OpenFileDialog(
      QStringLiteral("Bild laden"), QStringLiteral("..\\images\\*.*"),
      QStringLiteral("JPG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tiff)|*.tiff|BMP (*.bmp)|*.bmp|"
                     "Alle Dateien (*.*)|*.*"),
      3);
  if (path.isEmpty()) return;

  // The areas go with the old control; a gesture still open would name one of them.
  state.endGesture();
  ZonemapGadget_Free(kPictureControl);
  state.gadgetName =
      gui::TextPrompt(QStringLiteral("GadgetID"), QStringLiteral("Bitte die GadgetID angeben"),
                      QStringLiteral("#AreaGadget"));
  // Earlier pictures' lines stay in the editor; the new areas pair with the lines after them.
  state.lineBase = CodeEditor_LineCount(gui::CodeEditorWidget(kCodeEditor));
  ZonemapGadget(kPictureControl, kPictureX, kPictureY, 0, 0, QFile::encodeName(path).toStdString(),
                1, 0);
}

}  // namespace editor

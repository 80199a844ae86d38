#include "app/load_picture.h"

#include <QFile>

#include "app/control_numbers.h"
#include "gui/gui.h"
#include "zonemap/zonemap.h"

namespace editor {

void Editor_LoadPicture(EditorState& state) {
  const QString path = Editor_AskPictureFile();
  if (path.isEmpty()) return;
  Editor_ClosePicture(state);
  const QString gadgetName = Editor_AskGadgetName();
  Editor_ShowPicture(state, QFile::encodeName(path).toStdString(), gadgetName);
}

QString Editor_AskPictureFile() {
  return gui::OpenFileDialog(
      QStringLiteral("Bild laden"), QStringLiteral("..\\images\\*.*"),
      QStringLiteral("JPG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tiff)|*.tiff|BMP (*.bmp)|*.bmp|"
                     "Alle Dateien (*.*)|*.*"),
      3);
}

void Editor_ClosePicture(EditorState& state) {
  // The areas go with the old control; a gesture still open would name one of them.
  state.endGesture();
  gui::MarkCodeEditorLine(kCodeEditor, -1);
  ZonemapGadget_Free(kPictureControl);
  // Their lines stay in the code editor as the user's.
  if (state.lines) state.lines->Clear();
}

QString Editor_AskGadgetName() {
  return gui::TextPrompt(QStringLiteral("GadgetID"), QStringLiteral("Bitte die GadgetID angeben"),
                         QStringLiteral("#AreaGadget"));
}

void Editor_ShowPicture(EditorState& state, const std::string& path, const QString& gadgetName) {
  state.gadgetName = gadgetName;
  ZonemapGadget(kPictureControl, kPictureX, kPictureY, 0, 0, path, 1, 0);
}

}  // namespace editor

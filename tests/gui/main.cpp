#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include "gui/gui.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The layer must run without complaints from Qt, also without XDG_RUNTIME_DIR (ctest unsets
  // it). One warning comes from the test setting itself: the offscreen platform's lack of size
  // hints, whenever the file dialog opens.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message.contains(u"does not support propagateSizeHints")) return;
    ADD_FAILURE() << "unexpected Qt message: " << message.toStdString();
  });
  gui::Init(argc, argv);
  const int result = RUN_ALL_TESTS();
  gui::ReleaseApplication();
  return result;
}

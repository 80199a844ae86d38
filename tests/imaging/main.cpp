#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

int main(int argc, char** argv) {
  // The decoders must print nothing; any Qt message would be a fault, not noise to show.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    ADD_FAILURE() << "unexpected Qt message: " << message.toStdString();
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <vector>

#include "imaging/for_testing.h"
#include "imaging/loader.h"
#include "tests/imaging/fixtures.h"

namespace {

// The decoders are enabled for the whole process. A test that leaves them enabled in another
// order than the editor's changes what the tests after it decode, so that is its failure.
// Nothing enabled is harmless: every test that decodes enables them.
class DecoderOrderCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    std::vector<imaging::Decode> editor;
    for (const imaging::Decoder& decoder : imaging::kDecoders) {
      if (!decoder.builtIn) editor.push_back(decoder.decode);
    }
    const std::vector<imaging::Decode> enabled = imaging::EnabledDecodersForTesting();
    if (!enabled.empty() && enabled != editor) {
      ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                    << " leaves the decoders enabled in another order than the editor's";
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  fixtures::KeepSanitizerReportsVisible();
  // The decoders must print nothing; any Qt message would be a fault, not noise to show.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    ADD_FAILURE() << "unexpected Qt message: " << message.toStdString();
  });
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DecoderOrderCheck);
  return RUN_ALL_TESTS();
}

/*
 * Runs the tests between GUI start-up and release, returning their result only afterwards.
 */
#include <gtest/gtest.h>

#include "gui/gui.h"
#include "imaging/loader.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();
  const int result = RUN_ALL_TESTS();
  gui::ReleaseApplication();
  return result;
}

#pragma once
// Shared set-up for the area-map control tests: picture files made on the fly.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "imaging/store.h"
#include "zonemap/internal/area_list.h"
#include "zonemap/internal/control.h"
#include "zonemap/zonemap.h"

namespace zonemap_test {

// The control and area id the editor uses, for tests that stand for it.
inline constexpr int kGadget = 18;
inline constexpr std::int32_t kId = 19;

// A box as the editor makes it, and a circle.
inline ZonemapArea Box(int x, int y, int width, int height) {
  return {.x = x,
          .y = y,
          .height = height,
          .width = width,
          .type = kZonemapBox,
          .radius = kZonemapDefaultRadius};
}
inline ZonemapArea Circle(int x, int y, int radius) {
  return {.x = x, .y = y, .type = kZonemapCircle, .radius = radius};
}

// Writes a width x height picture of one colour and returns its path.
inline std::string WritePicture(const QTemporaryDir& dir, const QString& name, int width,
                                int height, QColor colour = QColor(100, 150, 200)) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.filePath(name);
  EXPECT_TRUE(image.save(path, "BMP"));
  return path.toStdString();
}

// Frees every control that a test left, and empties the area list.
class ZonemapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int gadget : used_) ZonemapGadget_Free(gadget);
    ZonemapGadget_ClearAreas();
  }
  int Use(int gadget) {
    used_.push_back(gadget);
    return gadget;
  }
  QTemporaryDir dir_;

 private:
  std::vector<int> used_;
};

}  // namespace zonemap_test

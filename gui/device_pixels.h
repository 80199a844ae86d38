#pragma once
// Device pixels of a scaled window and the logical pixels they show. At a scale factor s,
// logical pixel x covers the device pixels from x·s to (x+1)·s, each rounded half up: where Qt
// puts a native child window, and how it fills a rectangle. Drawing the picture and reading a
// mouse position both go through this one rule, so the pixel a position names is the pixel
// drawn under the pointer, also where a place such as (300, 10) falls between device pixels.

#include <cmath>

#include <QPoint>
#include <QPointF>

namespace gui::detail {

// The first device pixel that shows logical pixel `logical`.
inline int FirstDevicePixel(int logical, double scale) {
  return int(std::floor(logical * scale + 0.5));
}

inline QPoint FirstDevicePixel(QPoint logical, double scale) {
  return {FirstDevicePixel(logical.x(), scale), FirstDevicePixel(logical.y(), scale)};
}

// The logical pixel that device pixel `device` shows: the one whose span holds the device
// pixel's centre, the lower one where that centre lies on the edge between two.
inline int ShownPixel(int device, double scale) {
  return int(std::ceil((device + 0.5) / scale)) - 1;
}

// The device pixel under a position in device pixels. A position that came through logical
// coordinates may lie a rounding error below the whole number it was.
inline int DevicePixel(double position) {
  return int(std::floor(position + 1.0 / 1024));
}

// The logical pixel shown under a position in device pixels.
inline QPoint ShownPixel(QPointF device, double scale) {
  return {ShownPixel(DevicePixel(device.x()), scale), ShownPixel(DevicePixel(device.y()), scale)};
}

}  // namespace gui::detail

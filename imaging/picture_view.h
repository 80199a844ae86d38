#pragma once
// Showing a picture without copying it: a QImage that shares the picture's pixels.

#include <QImage>

#include "imaging/picture.h"

namespace imaging {

// The view is valid while the picture lives and is not scaled; a null image for nullptr.
inline QImage PictureView(Picture* picture) {
  if (!picture || !picture->pixels) return {};
  return QImage(reinterpret_cast<uchar*>(picture->pixels.get()), picture->width, picture->height,
                qsizetype(picture->width) * 4,
                picture->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

}  // namespace imaging

#pragma once
// The picture control: shows one picture at its top-left corner and takes its size, with an
// outline drawn over it on screen while the caller wants one.

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "gui/gui.h"

namespace gui::detail {

class PictureControl : public QWidget {
 public:
  explicit PictureControl(QWidget* parent);

  // Shares the image's pixels. A picture resizes the control to it; a null image blanks the
  // control and keeps its size.
  void SetImage(const QImage& image);
  const QImage& image() const { return image_; }

  void SetOutline(const Outline& outline);
  const Outline& outline() const { return outline_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Report(QMouseEvent* event, int leftType, int rightType);
  // The pixels an outline's two lines cover, within the control.
  QRegion Covered(const Outline& outline) const;
  void DrawOutline(QPainter& painter) const;

  QImage image_;
  Outline outline_;
};

}  // namespace gui::detail

#pragma once
// The picture control: shows one picture at its top-left corner and takes its size, with an
// outline, a label and a loupe drawn over it on screen while the caller wants them.

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "gui/gui.h"

namespace gui::detail {

// Makes assistive technology see picture controls as images; once, before the first.
void InstallPictureAccessibility();

class PictureControl : public QWidget {
 public:
  explicit PictureControl(QWidget* parent);

  // Shares the image's pixels. A picture resizes the control to it; a null image blanks the
  // control and keeps its size.
  void SetImage(const QImage& image);
  const QImage& image() const { return image_; }

  void SetDragView(const DragView& view);
  const DragView& dragView() const { return view_; }
  void SetMark(const Outline& mark);
  const Outline& mark() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Where a drag view's label and loupe go; null rectangles for those left out.
  struct Placement {
    QRect label;
    QRect loupe;  // with its frame
  };

  void Report(QMouseEvent* event, int leftType, int rightType);
  // The part of the control its window shows.
  QRect VisibleRect() const;
  Placement Place(const DragView& view) const;
  // The pixels an outline's two lines cover, within the control.
  QRegion Covered(const Outline& outline) const;
  // Repaints `dirty`, where what is drawn over the picture (drag view, mark) changed.
  void RepaintOverlay(const QRegion& dirty);
  // The picture over a checkerboard where it has transparency, within `area`.
  void DrawPicture(QPainter& painter, const QRect& area) const;
  // The same at a scale factor other than 1: each device pixel of the window shows the
  // picture pixel that a position there reads (device_pixels.h), not what the painter's own
  // scaling would put there.
  void DrawScaled(QPainter& painter, const QRect& area, double scale) const;
  // `dark` is the colour of the line on the outline; dashed red where its area covers nothing.
  void DrawOutline(QPainter& painter, const Outline& outline, const QColor& dark) const;
  void DrawLoupe(QPainter& painter) const;
  void DrawLabel(QPainter& painter) const;

  QImage image_;
  DragView view_;
  Placement placed_;
  Outline mark_;
};

}  // namespace gui::detail

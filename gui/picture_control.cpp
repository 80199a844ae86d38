#include "gui/picture_control.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "gui/registry.h"

namespace gui::detail {
namespace {

// A dark line on the outline and a light one just outside it: one of them shows on any
// picture.
const QColor kDark(0, 0, 0);
const QColor kLight(255, 255, 255);

// The box's corner pixels, ordered; in doubles, since moved areas may lie far outside.
QRectF BoxPixels(const Outline& outline) {
  const double left = std::min(outline.corner.x(), outline.farCorner.x());
  const double top = std::min(outline.corner.y(), outline.farCorner.y());
  const double right = std::max(outline.corner.x(), outline.farCorner.x());
  const double bottom = std::max(outline.corner.y(), outline.farCorner.y());
  return QRectF(left, top, right - left + 1, bottom - top + 1);
}

QRect Within(const QRectF& rect, const QRect& bounds) {
  return (rect & QRectF(bounds)).toAlignedRect();
}

}  // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureControl::SetImage(const QImage& image) {
  image_ = image;
  if (!image_.isNull()) resize(image_.size());
  update();
}

void PictureControl::SetOutline(const Outline& outline) {
  if (outline == outline_) return;
  const QRegion old = Covered(outline_);
  outline_ = outline;
  update(old + Covered(outline_));
}

QRegion PictureControl::Covered(const Outline& outline) const {
  switch (outline.shape) {
    case Outline::kNone:
      return {};
    case Outline::kBox: {
      // Two pixels wide along each side: the dark line and the light one outside it.
      const QRectF outer = BoxPixels(outline).adjusted(-1, -1, 1, 1);
      QRegion region;
      region += Within(QRectF(outer.left(), outer.top(), outer.width(), 2), rect());
      region += Within(QRectF(outer.left(), outer.bottom() - 2, outer.width(), 2), rect());
      region += Within(QRectF(outer.left(), outer.top(), 2, outer.height()), rect());
      region += Within(QRectF(outer.right() - 2, outer.top(), 2, outer.height()), rect());
      return region;
    }
    case Outline::kCircle: {
      const double reach = double(outline.radius) + 3;
      return Within(QRectF(outline.centre.x() - reach, outline.centre.y() - reach, 2 * reach + 1,
                           2 * reach + 1),
                    rect());
    }
  }
  return {};
}

void PictureControl::DrawOutline(QPainter& painter) const {
  if (outline_.shape == Outline::kBox) {
    const QRectF inner = BoxPixels(outline_);
    const QRectF outer = inner.adjusted(-1, -1, 1, 1);
    // Each line is drawn as four one-pixel strips, clipped to the control.
    const auto frame = [&](const QRectF& box, const QColor& colour) {
      for (const QRectF& strip :
           {QRectF(box.left(), box.top(), box.width(), 1),
            QRectF(box.left(), box.bottom() - 1, box.width(), 1),
            QRectF(box.left(), box.top(), 1, box.height()),
            QRectF(box.right() - 1, box.top(), 1, box.height())}) {
        const QRect visible = Within(strip, rect());
        if (!visible.isEmpty()) painter.fillRect(visible, colour);
      }
    };
    frame(outer, kLight);
    frame(inner, kDark);
  } else if (outline_.shape == Outline::kCircle) {
    // Around the pixel centres: the dark circle on the first pixels outside the covered
    // ones, as a box's dark line is.
    const QPointF centre(outline_.centre.x() + 0.5, outline_.centre.y() + 0.5);
    const double radius = outline_.radius;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kLight, 1));
    painter.drawEllipse(centre, radius + 2, radius + 2);
    painter.setPen(QPen(kDark, 1));
    painter.drawEllipse(centre, radius + 1, radius + 1);
  }
}

void PictureControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the exposed parts are drawn, straight from the shared pixels.
  for (const QRect& exposed : event->region()) {
    const QRect area = exposed & image_.rect();
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), image_, area);
  }
  if (outline_.shape != Outline::kNone && event->region().intersects(Covered(outline_)))
    DrawOutline(painter);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
  Report(event, kLeftPress, kRightClick);
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Stands for the second press of a double click, which is no press of its own.
  Report(event, kLeftDoubleClick, kRightDoubleClick);
}

void PictureControl::mouseMoveEvent(QMouseEvent* event) {
  // Without mouse tracking, moves arrive only while a button is held.
  if (event->buttons() & Qt::LeftButton)
    PushMouseMove(ClientCursor(this, event->position(), event->globalPosition()));
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
  // Releases become events in the release filter; keep them from travelling on.
  event->setAccepted(event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
}

void PictureControl::Report(QMouseEvent* event, int leftType, int rightType) {
  int type;
  if (event->button() == Qt::LeftButton) {
    type = leftType;
  } else if (event->button() == Qt::RightButton) {
    type = rightType;
  } else {
    event->ignore();
    return;
  }
  event->accept();
  PushControlEvent(this, type, ClientCursor(this, event->position(), event->globalPosition()));
}

}  // namespace gui::detail

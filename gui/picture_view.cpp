#include "gui/picture_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "gui/registry.h"

namespace gui::detail {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureView::SetImage(const QImage& image) {
  image_ = image;
  if (!image_.isNull()) resize(image_.size());
  update();
}

void PictureView::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect() & image_.rect();
  if (area.isEmpty()) return;
  // Only the exposed part is drawn, straight from the shared pixels.
  QPainter painter(this);
  painter.drawImage(area.topLeft(), image_, area);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  Report(event, kLeftPress, kRightClick);
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Stands for the second press of a double click, which is no press of its own.
  Report(event, kLeftDoubleClick, kRightDoubleClick);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  // Releases become events in the release filter; keep them from travelling on.
  event->setAccepted(event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
}

void PictureView::Report(QMouseEvent* event, int leftType, int rightType) {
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
  PushControlEvent(this, type, ClientCursor(event->globalPosition()));
}

}  // namespace gui::detail

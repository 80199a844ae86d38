#include "gui/picture_control.h"

#include <algorithm>
#include <vector>

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "gui/device_pixels.h"
#include "gui/registry.h"

namespace gui::detail {
namespace {

// A dark line on the outline and a light one just outside it: one of them shows on any
// picture.
const QColor kDark(0, 0, 0);
const QColor kLight(255, 255, 255);
// The dark line of the outline that marks an area apart from the drag view.
const QColor kMarkBlue(0, 80, 230);
// The dark line of an outline whose area will cover no pixel.
const QColor kEmptyRed(220, 0, 0);
// What the loupe shows where there is no picture.
const QColor kOutsideGrey(128, 128, 128);
// The label: dark text on a light, slightly transparent plate.
const QColor kPlate(255, 255, 240, 215);
const QColor kLabelText(20, 20, 20);
constexpr int kLabelPadding = 3;
// How far the label keeps from the pointer's hot spot, either way.
constexpr int kLabelGap = 14;
// The loupe with its frame.
constexpr int kLoupeSide = kLoupePixels * kLoupeZoom + 2;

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

// A pattern aligned to picture coordinates, repeating every `period` pixels both ways.
QBrush Pattern(int period, QRgb (*colour)(int x, int y)) {
  QImage tile(period, period, QImage::Format_RGB32);
  for (int y = 0; y < period; ++y) {
    for (int x = 0; x < period; ++x) tile.setPixel(x, y, colour(x, y));
  }
  return QBrush(tile);
}

// Behind transparent pixels: 4-pixel squares of two light greys.
const QBrush& Checkerboard() {
  static const QBrush brush = Pattern(8, [](int x, int y) {
    return (x / 4 + y / 4) % 2 ? qRgb(153, 153, 153) : qRgb(204, 204, 204);
  });
  return brush;
}

// Dashes of four red and four light pixels along any row or column.
const QBrush& Dashes() {
  static const QBrush brush =
      Pattern(8, [](int x, int y) { return (x + y) % 8 < 4 ? kEmptyRed.rgb() : kLight.rgb(); });
  return brush;
}

// Assistive technology sees the picture control as an image, with the name and description
// its owner gives it.
QAccessibleInterface* PictureAccessible(const QString& /*className*/, QObject* object) {
  auto* control = dynamic_cast<PictureControl*>(object);
  return control ? new QAccessibleWidget(control, QAccessible::Graphic) : nullptr;
}

}  // namespace

void InstallPictureAccessibility() {
  static bool installed = false;
  if (installed) return;
  QAccessible::installFactory(PictureAccessible);
  installed = true;
}

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureControl::SetImage(const QImage& image) {
  image_ = image;
  if (!image_.isNull()) resize(image_.size());
  placed_ = Place(view_);
  update();
}

void PictureControl::SetDragView(const DragView& view) {
  if (view == view_) return;
  QRegion dirty;
  if (view.outline != view_.outline) dirty += Covered(view_.outline) + Covered(view.outline);
  const Placement placed = Place(view);
  if (view.label != view_.label || placed.label != placed_.label)
    dirty += QRegion(placed_.label) + placed.label;
  // The loupe shows the pointer's surroundings and the outline: it changes with either.
  dirty += QRegion(placed_.loupe) + placed.loupe;
  view_ = view;
  placed_ = placed;
  RepaintOverlay(dirty);
}

void PictureControl::SetMark(const Outline& mark) {
  if (mark == mark_) return;
  const QRegion dirty = Covered(mark_) + Covered(mark);
  mark_ = mark;
  RepaintOverlay(dirty);
}

void PictureControl::RepaintOverlay(const QRegion& dirty) {
  if (devicePixelRatioF() == 1) return update(dirty);
  // Scaled, the painter draws the overlay in device pixels: an edge that falls inside a
  // device pixel at a fractional scale, or a circle drawn finer than its logical pixels, can
  // reach up to a device pixel past them. One logical pixel more all round takes that in.
  QRegion grown;
  for (const QRect& rect : dirty) grown += rect.adjusted(-1, -1, 1, 1);
  update(grown);
}

QRect PictureControl::VisibleRect() const {
  const QWidget* parent = parentWidget();
  return parent ? rect() & QRect(-pos(), parent->size()) : rect();
}

PictureControl::Placement PictureControl::Place(const DragView& view) const {
  Placement placed;
  const QRect visible = VisibleRect();
  const QPoint p = view.pointer;
  if (view.loupe && visible.width() >= kLoupeSide + 2 * kLoupeMargin &&
      visible.height() >= kLoupeSide + 2 * kLoupeMargin) {
    // The corner farthest from the pointer: the far side both ways.
    const bool right = 2 * p.x() < visible.left() + visible.right();
    const bool bottom = 2 * p.y() < visible.top() + visible.bottom();
    const int x =
        right ? visible.right() - kLoupeMargin - kLoupeSide + 1 : visible.left() + kLoupeMargin;
    const int y =
        bottom ? visible.bottom() - kLoupeMargin - kLoupeSide + 1 : visible.top() + kLoupeMargin;
    placed.loupe = QRect(x, y, kLoupeSide, kLoupeSide);
  }
  if (!view.label.isEmpty()) {
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(view.label) + 2 * kLabelPadding,
                     metrics.height() + 2 * kLabelPadding);
    if (size.width() <= visible.width() && size.height() <= visible.height()) {
      // Above and to the right of the pointer, on the other side where that leaves the
      // visible part, then pushed inside it.
      int x = p.x() + kLabelGap;
      if (x + size.width() - 1 > visible.right()) x = p.x() - kLabelGap - size.width() + 1;
      int y = p.y() - kLabelGap - size.height() + 1;
      if (y < visible.top()) y = p.y() + kLabelGap;
      x = std::clamp(x, visible.left(), visible.right() - size.width() + 1);
      y = std::clamp(y, visible.top(), visible.bottom() - size.height() + 1);
      const QRect label(QPoint(x, y), size);
      if (!label.contains(p)) placed.label = label;
    }
  }
  return placed;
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

void PictureControl::DrawPicture(QPainter& painter, const QRect& area) const {
  const QRect shown = area & image_.rect();
  if (shown.isEmpty()) return;
  if (image_.hasAlphaChannel()) painter.fillRect(shown, Checkerboard());
  painter.drawImage(shown.topLeft(), image_, shown);
}

void PictureControl::DrawScaled(QPainter& painter, const QRect& area, double scale) const {
  const QRect shown = area & image_.rect();
  if (shown.isEmpty()) return;
  // The device pixels of window 0 that show the picture pixels of `shown`.
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  const QPoint first = FirstDevicePixel(origin + shown.topLeft(), scale);
  const QPoint end = FirstDevicePixel(origin + shown.bottomRight() + QPoint(1, 1), scale);
  if (end.x() <= first.x() || end.y() <= first.y()) return;
  // The picture as it shows unscaled, checkerboard included, then each device pixel from the
  // picture pixel it shows.
  QImage unscaled(shown.size(), QImage::Format_RGB32);
  {
    QPainter small(&unscaled);
    small.translate(-shown.topLeft());
    DrawPicture(small, shown);
  }
  QImage scaled(QSize(end.x() - first.x(), end.y() - first.y()), QImage::Format_RGB32);
  std::vector<int> columns(scaled.width());
  for (int i = 0; i < scaled.width(); ++i)
    columns[i] = std::clamp(ShownPixel(first.x() + i, scale) - origin.x() - shown.left(), 0,
                            shown.width() - 1);
  for (int j = 0; j < scaled.height(); ++j) {
    const int row = std::clamp(ShownPixel(first.y() + j, scale) - origin.y() - shown.top(), 0,
                               shown.height() - 1);
    const auto* from = reinterpret_cast<const QRgb*>(unscaled.constScanLine(row));
    auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(j));
    for (int i = 0; i < scaled.width(); ++i) to[i] = from[columns[i]];
  }
  // Device pixel for device pixel: the painter maps the image's corner onto `first` exactly.
  scaled.setDevicePixelRatio(scale);
  painter.drawImage(QPointF(first) / scale - QPointF(origin), scaled);
}

void PictureControl::DrawOutline(QPainter& painter, const Outline& outline,
                                 const QColor& dark) const {
  if (outline.shape == Outline::kBox) {
    const QRectF inner = BoxPixels(outline);
    const QRectF outer = inner.adjusted(-1, -1, 1, 1);
    // Each line is drawn as four one-pixel strips, clipped to the control.
    const auto frame = [&](const QRectF& box, const QBrush& brush) {
      for (const QRectF& strip : {QRectF(box.left(), box.top(), box.width(), 1),
                                  QRectF(box.left(), box.bottom() - 1, box.width(), 1),
                                  QRectF(box.left(), box.top(), 1, box.height()),
                                  QRectF(box.right() - 1, box.top(), 1, box.height())}) {
        const QRect visible = Within(strip, rect());
        if (!visible.isEmpty()) painter.fillRect(visible, brush);
      }
    };
    frame(outer, kLight);
    frame(inner, outline.coversNothing ? Dashes() : QBrush(dark));
  } else if (outline.shape == Outline::kCircle) {
    // Around the pixel centres: the dark circle on the first pixels outside the covered
    // ones, as a box's dark line is.
    const QPointF centre(outline.centre.x() + 0.5, outline.centre.y() + 0.5);
    const double radius = outline.radius;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kLight, 1));
    painter.drawEllipse(centre, radius + 2, radius + 2);
    painter.setPen(outline.coversNothing ? QPen(kEmptyRed, 1, Qt::DashLine) : QPen(dark, 1));
    painter.drawEllipse(centre, radius + 1, radius + 1);
  }
}

void PictureControl::DrawLoupe(QPainter& painter) const {
  // The picture pixels around the pointer as the control shows them, outline included, drawn
  // small first and then magnified without smoothing.
  const int half = kLoupePixels / 2;
  const QRect source(view_.pointer - QPoint(half, half), QSize(kLoupePixels, kLoupePixels));
  QImage pixels(source.size(), QImage::Format_RGB32);
  pixels.fill(kOutsideGrey);
  {
    QPainter small(&pixels);
    small.translate(-source.topLeft());
    DrawPicture(small, source);
    if (view_.outline.shape != Outline::kNone) DrawOutline(small, view_.outline, kDark);
  }
  const QRect inner = placed_.loupe.adjusted(1, 1, -1, -1);
  painter.drawImage(inner, pixels);
  painter.setBrush(Qt::NoBrush);
  // A pen of one pixel draws a rectangle one pixel wider and higher than it is given.
  painter.setPen(QPen(kDark, 1));
  painter.drawRect(placed_.loupe.adjusted(0, 0, -1, -1));
  // The pointer's pixel: a dark frame round its block and a light one round that.
  const QRect cell(inner.topLeft() + QPoint(half, half) * kLoupeZoom,
                   QSize(kLoupeZoom, kLoupeZoom));
  painter.drawRect(cell.adjusted(-1, -1, 0, 0));
  painter.setPen(QPen(kLight, 1));
  painter.drawRect(cell.adjusted(-2, -2, 1, 1));
}

void PictureControl::DrawLabel(QPainter& painter) const {
  painter.fillRect(placed_.label, kPlate);
  painter.setFont(font());
  painter.setPen(kLabelText);
  painter.drawText(placed_.label, Qt::AlignCenter, view_.label);
}

void PictureControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the exposed parts are drawn, straight from the shared pixels.
  const double scale = devicePixelRatioF();
  for (const QRect& exposed : event->region()) {
    if (scale == 1) {
      DrawPicture(painter, exposed);
    } else {
      DrawScaled(painter, exposed, scale);
    }
  }
  if (mark_.shape != Outline::kNone && event->region().intersects(Covered(mark_)))
    DrawOutline(painter, mark_, kMarkBlue);
  if (view_.outline.shape != Outline::kNone && event->region().intersects(Covered(view_.outline)))
    DrawOutline(painter, view_.outline, kDark);
  if (!placed_.loupe.isNull() && event->region().intersects(placed_.loupe)) DrawLoupe(painter);
  if (!placed_.label.isNull() && event->region().intersects(placed_.label)) DrawLabel(painter);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
  Report(event, kLeftPress, kRightClick);
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Stands for the second press of a double click: with the left button a press like any
  // other, so that quick presses each start a gesture.
  Report(event, kLeftPress, kRightDoubleClick);
}

void PictureControl::mouseMoveEvent(QMouseEvent* event) {
  // Without mouse tracking, moves arrive only while a button is held.
  if (event->buttons() & Qt::LeftButton) PushMouseMove(ClientCursor(this, event));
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
  PushControlEvent(this, type, ClientCursor(this, event));
}

}  // namespace gui::detail

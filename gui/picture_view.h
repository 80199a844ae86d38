#pragma once
// The picture control: shows one picture at its top-left corner and takes its size.

#include <QImage>
#include <QWidget>

namespace gui::detail {

class PictureView : public QWidget {
 public:
  explicit PictureView(QWidget* parent);

  // Shares the image's pixels. A picture resizes the control to it; a null image blanks the
  // control and keeps its size.
  void SetImage(const QImage& image);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Report(QMouseEvent* event, int leftType, int rightType);

  QImage image_;
};

}  // namespace gui::detail

#pragma once
// Push and option buttons that report their clicks as control events.

#include <optional>

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "gui/registry.h"

namespace gui::detail {

// A button whose click becomes a control event of type 0, carrying the position of the
// release that completed it (or the cursor's, for a click from the keyboard).
template <class Base>
class ClickButton : public Base {
 public:
  ClickButton(const QString& text, QWidget* parent) : Base(text, parent) {
    QObject::connect(this, &QAbstractButton::clicked, this, &ClickButton::ReportClick);
  }

  // The whole rectangle answers, not only the indicator and the text.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

  // True when a left-button release at `local` will complete a click: the mouse filter then
  // leaves it to the button, whose click is the event.
  bool CompletesClick(QPoint local) const { return this->isDown() && this->hitButton(local); }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    Base::focusInEvent(event);
    // Qt takes the unchecked buttons of a group off the Tab chain once one of them has the
    // focus; every option button stays on it.
    if (QButtonGroup* group = this->group()) {
      for (QAbstractButton* button : group->buttons()) button->setFocusPolicy(Qt::StrongFocus);
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    release_ = ClientCursor(this, event);
    Base::mouseReleaseEvent(event);
    release_.reset();
  }

 private:
  void ReportClick() { PushControlEvent(this, 0, release_ ? *release_ : ClientCursorNow()); }

  std::optional<QPoint> release_;
};

using PushButton = ClickButton<QPushButton>;
using OptionButton = ClickButton<QRadioButton>;

// What the mouse filter needs to ask of either kind of button: whether a left-button release
// at `client` (in the window's client coordinates, unrounded) completes its click. Qt hands
// the button the rounded position.
inline bool ReleaseCompletesClick(const QWidget* receiver, const QPointF& client) {
  const QPoint local = receiver->mapFrom(receiver->window(), client).toPoint();
  if (auto* button = dynamic_cast<const PushButton*>(receiver))
    return button->CompletesClick(local);
  if (auto* button = dynamic_cast<const OptionButton*>(receiver))
    return button->CompletesClick(local);
  return false;
}

}  // namespace gui::detail

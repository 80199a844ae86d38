// The modal one-line text prompt.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "gui/fixed_frame.h"
#include "gui/gui.h"
#include "gui/look.h"
#include "gui/one_line.h"

namespace gui {
namespace {

class PromptDialog : public QDialog {
 public:
  PromptDialog(QWidget* parent, const QString& message, const QString& initial)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("textPrompt"));
    setFont(detail::ControlsFont(WindowWidget(0)));
    setFixedSize(300, 130);

    auto* label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("message"));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(10, 10, 280, 20);

    field_ = new QLineEdit(this);
    detail::KeepOneLine(field_);
    field_->setText(initial);
    field_->setGeometry(10, 40, 280, 24);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(110, 82, 80, 30);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    field_->setFocus();
  }

  QString text() const { return field_->text(); }

  void setVisible(bool visible) override {
    QDialog::setVisible(visible);
    // Showing hands the focus over as if by Tab, which selects the whole text; put the
    // caret after the last character with nothing selected.
    if (visible) field_->end(false);
  }

 private:
  QLineEdit* field_;
};

}  // namespace

QString TextPrompt(const QString& title, const QString& message, const QString& initial) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  QWidget* owner = WindowWidget(0);
  PromptDialog dialog(owner, message, initial);
  dialog.setWindowTitle(title);
  // The geometry places the client area, so whatever frame the window manager adds goes
  // around a centred client area.
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    dialog.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(), screen->geometry()));
  }
  detail::KeepFixedFrame(&dialog);
  return dialog.exec() == QDialog::Accepted ? dialog.text() : QString();
}

}  // namespace gui

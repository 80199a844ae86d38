/*
 * Sets the application's style and German texts, and settles the font size at which the controls'
 * texts fit. InstallLook has to run before the first window gets its font, because it saves the
 * platform font on which WindowFont builds. FitWindowFont then measures a control through
 * TextFits, which compares the text from WidgetText with the room from TextRect, and lowers the
 * font of the whole window. ControlsFont and ShareWindowFont read that font from the window, so
 * they give the shrunk size only after its controls have been fitted.
 */
#include "gui/look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTranslator>

#include "gui/for_testing.h"

namespace gui::detail {
namespace {

// The fixed layout was drawn for a narrow sans-serif at about 10 px.
QString g_family = QStringLiteral("Liberation Sans");
int g_pixelSize = 10;
// The platform's font, before the program's replaced it as the application's.
QFont g_platformFont;
// Ends the shrinking in FitWindowFont: a text still too large at this size stays too large.
constexpr int kSmallestPixelSize = 6;

// Option buttons keep their text close to the indicator, as native ones do, so that a
// 60-pixel button holds "Erstellen".
class LookStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_RadioButtonLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// QLineEdit's own margins around its text, inside the frame.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kLineEditVerticalMargin = 1;

// The room a control leaves for its text, asked of the control's own style, so the option button
// spacing set above counts. The style options are filled by hand because initFrom takes over only
// general widget state, not the text or frame.
QRect TextRect(const QWidget* control) {
  const QStyle* style = control->style();
  if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
  }
  if (auto* push = qobject_cast<const QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(push);
    option.text = push->text();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, push);
    // Half the margin goes from each side and none from the height: a margin of 6 narrows the room
    // by 3 pixels left and right.
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, push)
        .adjusted(margin / 2, 0, -margin / 2, 0);
  }
  if (auto* field = qobject_cast<const QLineEdit*>(control)) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    return style->subElementRect(QStyle::SE_LineEditContents, &option, field)
        .marginsRemoved(field->textMargins())
        .adjusted(kLineEditHorizontalMargin, kLineEditVerticalMargin, -kLineEditHorizontalMargin,
                  -kLineEditVerticalMargin);
  }
  return control->contentsRect();
}

}  // namespace

QString WidgetText(const QWidget* widget) {
  if (auto* editor = qobject_cast<const QPlainTextEdit*>(widget)) return editor->toPlainText();
  if (auto* field = qobject_cast<const QLineEdit*>(widget)) return field->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

void SetWidgetText(QWidget* widget, const QString& text) {
  if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
    editor->setPlainText(text);
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  }
}

void InstallLook(QApplication* app) {
  // Read before ShareWindowFont can replace the application's font; afterwards the platform's own
  // family could no longer be had here.
  g_platformFont = QApplication::font();
  app->setStyle(new LookStyle);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto* translator = new QTranslator(app);
  if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

QFont WindowFont() {
  QFont font = g_platformFont;
  // Without the family the platform's stays, but the pixel size below applies either way.
  if (QFontDatabase::hasFamily(g_family)) font.setFamily(g_family);
  font.setPixelSize(g_pixelSize);
  return font;
}

QFont ControlsFont(const QWidget* window) {
  return window ? window->font() : WindowFont();
}

bool TextFits(const QWidget* control) {
  const QString text = WidgetText(control);
  // An empty text fits even a control too small for one line, so it never shrinks the window's
  // font.
  if (text.isEmpty()) return true;
  const QFontMetrics metrics = control->fontMetrics();
  const QRect room = TextRect(control);
  return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

// Setting the window's font passes it on to child controls that have none of their own, so the
// next round measures the new size. A text that first fits at 8 takes a window from 10 to 9, then
// to 8. The size only goes down, and controls added later start from the reduced one.
void FitWindowFont(QWidget* control) {
  QWidget* window = control->window();
  while (!TextFits(control)) {
    QFont font = window->font();
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the size really used.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (size <= kSmallestPixelSize) break;
    font.setPixelSize(size - 1);
    window->setFont(font);
  }
}

void ShareWindowFont(const QWidget* window) {
  // Setting the application's font sends change events to its widgets, so an equal font is left
  // alone.
  if (QApplication::font() != window->font()) QApplication::setFont(window->font());
}

}  // namespace gui::detail

namespace gui {

// Takes effect at the next WindowFont call; windows that already have their font keep it.
void SetControlFontForTesting(const QString& family, int pixelSize) {
  detail::g_family = family;
  detail::g_pixelSize = pixelSize;
}

}  // namespace gui

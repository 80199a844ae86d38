// How the controls look and answer: every text whole in its fixed rectangle, the whole option
// button clickable, one-line fields that stay one line, Qt's texts in German.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include "gui/gui.h"
#include "gui/look.h"
#include "tests/gui/dialog_driver.h"
#include "tests/gui/gui_fixture.h"

namespace gui_test {
namespace {

using LookTest = GuiTest;

// The room a control's text has, from the style's own metrics: an option button's indicator
// and spacing, a push button's and a field's frame and margins.
int TextRoom(QWidget* control) {
  QStyle* style = control->style();
  if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    return radio->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, radio) -
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, radio);
  }
  if (qobject_cast<QPushButton*>(control))
    return control->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin) -
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
  if (qobject_cast<QLineEdit*>(control))
    return control->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2 * 2;
  return control->width();
}

int TextHeightRoom(QWidget* control) {
  if (qobject_cast<QLineEdit*>(control))
    return control->height() - 2 * control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2;
  return control->height();
}

void ExpectEveryTextWhole() {
  for (int number : {11, 12, 13, 14, 15, 21, 20, 17}) {
    QWidget* control = gui::ControlWidget(number);
    const QString text = gui::ControlText(number);
    SCOPED_TRACE(text.toStdString());
    const QFontMetrics metrics = control->fontMetrics();
    EXPECT_LE(metrics.horizontalAdvance(text), TextRoom(control));
    EXPECT_LE(metrics.height(), TextHeightRoom(control));
    // Every control of the window in one font.
    EXPECT_EQ(control->font(), gui::WindowWidget(0)->font());
  }
  // And what Qt shows by itself, context menus first.
  const std::unique_ptr<QMenu> editorMenu(gui::CodeEditorWidget(16)->createStandardContextMenu());
  const std::unique_ptr<QMenu> fieldMenu(
      qobject_cast<QLineEdit*>(gui::ControlWidget(20))->createStandardContextMenu());
  for (const QMenu* menu : {editorMenu.get(), fieldMenu.get()})
    EXPECT_EQ(menu->font(), gui::WindowWidget(0)->font());
}

TEST_F(LookTest, EveryTextFitsItsFixedRectangle) {
  CreateControls();
  const QFontInfo font(gui::WindowWidget(0)->font());
  EXPECT_EQ(font.family(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 10);
  ExpectEveryTextWhole();
}

TEST_F(LookTest, WithoutTheChosenFontTheDefaultFamilyShrinksUntilEveryTextFits) {
  struct Case {
    const char* family;
    int pixelSize;
  };
  for (const Case& c :
       {Case{"No Such Family", 10}, Case{"No Such Family", 16}, Case{"Liberation Sans", 15}}) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.pixelSize));
    gui::Shutdown();
    gui::SetControlFontForTesting(c.family, c.pixelSize);
    ASSERT_EQ(gui::OpenWindow(0, 0, 0, 800, 600, "Zonemap Editor"), 0);
    CreateControls();
    const QFontInfo font(gui::WindowWidget(0)->font());
    if (std::string(c.family) != "Liberation Sans") {
      EXPECT_EQ(font.family(), QFontInfo(QApplication::font()).family());
    }
    EXPECT_LT(font.pixelSize(), c.pixelSize);
    ExpectEveryTextWhole();
  }
  gui::SetControlFontForTesting("Liberation Sans", 10);
}

TEST_F(LookTest, AnOptionButtonAnswersAnywhereInItsRectangle) {
  CreateControls();
  for (int number : {12, 14, 15}) {
    QWidget* button = gui::ControlWidget(number);
    const QRect inside = button->rect();
    for (const QPoint& corner :
         {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
      SCOPED_TRACE(number);
      SCOPED_TRACE(std::to_string(corner.x()) + "," + std::to_string(corner.y()));
      gui::SetControlState(number == 12 ? 11 : 13, 1);
      MouseClick(ClientPoint(number, corner));
      EXPECT_EQ(gui::ControlState(number), 1);
      EXPECT_EQ(TakeEvents(),
                std::vector<gui::Event>{ControlEvent(number, 0, ClientPoint(number, corner))});
    }
  }
  // One pixel outside: below the shape buttons, and between "Erstellen" and "Bewegen".
  gui::SetControlState(11, 1);
  gui::SetControlState(13, 1);
  MouseClick(ClientPoint(12, QPoint(10, 30)));
  MouseClick(ClientPoint(14, QPoint(-1, 15)));
  EXPECT_EQ(gui::ControlState(12), 0);
  EXPECT_EQ(gui::ControlState(14), 0);
}

// Each kind of line break, in a text pasted into the middle of a field's text.
const std::vector<std::pair<const char*, QString>> kBreaks = {
    {"line feed", "\n"},        {"carriage return", "\r"},
    {"CR LF", "\r\n"},          {"vertical tab", "\v"},
    {"form feed", "\f"},        {"next line", u"\u0085"_qs},
    {"line sep", u"\u2028"_qs}, {"paragraph sep", u"\u2029"_qs},
};

TEST_F(LookTest, OneLineFieldsKeepAPastedTextUpToItsFirstBreak) {
  CreateControls();
  auto* field = qobject_cast<QLineEdit*>(gui::ControlWidget(20));
  for (const auto& [name, lineBreak] : kBreaks) {
    SCOPED_TRACE(name);
    field->setText("#AreaID");
    field->setCursorPosition(5);  // "#Area|ID"
    QApplication::clipboard()->setText("x,y" + lineBreak + "second" + lineBreak + "third");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "#Areax,yID");
    EXPECT_EQ(field->cursorPosition(), 8);
  }
  // Other characters reach the field unchanged; a break given by the program cuts as well.
  field->setText(u"tab\there (ä) \u00A0é"_qs);
  EXPECT_EQ(field->text(), u"tab\there (ä) \u00A0é"_qs);
  field->setText("first\nsecond");
  EXPECT_EQ(gui::ControlText(20), "first");
  // A drop goes the same way.
  field->clear();
  QMimeData dropped;
  dropped.setText("dropped\r\nrest");
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &enter);
  QCoreApplication::sendEvent(field, &drop);
  EXPECT_EQ(field->text(), "dropped");
}

TEST_F(LookTest, ShiftReturnInTheCodeEditorIsAPlainLineBreak) {
  gui::CreateCodeEditor(16, 10, 10, 250, 200);
  QPlainTextEdit* editor = gui::CodeEditorWidget(16);
  editor->setFocus();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
      const int before = editor->document()->blockCount();
      QTest::keyClick(editor, key, modifiers);
      EXPECT_EQ(editor->document()->blockCount(), before + 1);
    }
  }
  EXPECT_EQ(editor->toPlainText(), "\n\n\n\n");
  // A pasted U+2028 becomes a line break too, so that lines on screen are lines of text.
  QApplication::clipboard()->setText(u"a\u2028b"_qs);
  editor->paste();
  EXPECT_EQ(editor->toPlainText(), "\n\n\n\na\nb");
  EXPECT_EQ(editor->document()->blockCount(), 6);
}

// Only in the German catalogue: skipped where it is not installed.
bool GermanCatalogue() {
  return QCoreApplication::translate("QWidgetTextControl", "&Undo") != u"&Undo";
}

TEST_F(LookTest, QtsOwnTextsAreGerman) {
  if (!GermanCatalogue()) GTEST_SKIP() << "Qt's German catalogue is not installed";
  CreateControls();
  // Context menus of the code editor and the text field.
  auto menuTexts = [](QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text().remove(u'&');
    delete menu;
    return texts.join(u'|');
  };
  const QString editorMenu = menuTexts(gui::CodeEditorWidget(16)->createStandardContextMenu());
  const QString fieldMenu =
      menuTexts(qobject_cast<QLineEdit*>(gui::ControlWidget(20))->createStandardContextMenu());
  for (const char* text : {"Rückgängig", "Ausschneiden", "Einfügen", "Alles auswählen"}) {
    EXPECT_TRUE(editorMenu.contains(QString::fromUtf8(text))) << editorMenu.toStdString();
    EXPECT_TRUE(fieldMenu.contains(QString::fromUtf8(text))) << fieldMenu.toStdString();
  }

  // The file dialog's labels and buttons.
  QStringList labels, buttons;
  AnswerFileDialog({}, [&](QFileDialog* dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text().remove(u'&');
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      buttons << button->text().remove(u'&');
  });
  gui::OpenFileDialog("Bild laden", "*.*", "Alle Dateien (*.*)|*.*", 0);
  for (const char* text : {"Suchen in:", "Dateiname:", "Dateien des Typs:"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << labels.join(u'|').toStdString();
  for (const char* text : {"Öffnen", "Abbrechen"})
    EXPECT_TRUE(buttons.contains(QString::fromUtf8(text))) << buttons.join(u'|').toStdString();
}

}  // namespace
}  // namespace gui_test

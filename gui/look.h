#pragma once
// How the layer's windows look and read: Qt's own texts in German, option buttons with a
// narrow indicator spacing, and one small font per window that every control's text fits.

#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace gui::detail {

// Loads Qt's German catalogue, whatever the user's locale; without it Qt's texts stay English.
// Also installs the style the windows are drawn with.
void InstallLook(QApplication* app);

// The font for the controls of a new window: the chosen family when it is installed, else
// the platform's default family, at the chosen pixel size.
QFont WindowFont();

// The text a widget shows: a code editor's, a text field's, a label's or a button's; empty
// for any other widget. SetWidgetText sets it, and does nothing for any other widget.
QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);

// The font the controls of `window` use (after any shrinking), for the dialogs, which look like
// the rest of the program when given window 0; WindowFont() without a window.
QFont ControlsFont(const QWidget* window);

// Whether a control's text, with an option button's indicator and spacing, lies inside the
// control's rectangle in the control's own font.
bool TextFits(const QWidget* control);

// Makes a new control's text fit: shrinks its window's font a pixel at a time until it does,
// so all controls of a window keep one font.
void FitWindowFont(QWidget* control);

// Makes the window's font the application's, so that what Qt shows by itself (context menus,
// the lists of combo boxes, tool tips) looks like the controls; for window 0 alone.
void ShareWindowFont(const QWidget* window);

}  // namespace gui::detail

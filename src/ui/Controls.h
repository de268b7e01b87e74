#pragma once

#include <QColor>
#include <QString>

class ClickableLabel;
class QLabel;
class QRect;
class QToolButton;
class QWidget;

// Building the controls of the client's forms by their design names.
namespace Controls {

// A control named as designed (object name), placed at a rectangle given in twips.
void place(QWidget *control, const QString &name, const QRect &twipsRect);

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &twipsRect);
ClickableLabel *link(QWidget *parent, const QString &name, const QString &text, const QRect &twipsRect);
// A small flat button that shows a picture and lights up under the mouse.
QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &picture,
                           const QString &toolTip, const QRect &twipsRect);

// A form named as designed (object name), its caption as window title, of a
// fixed size in twips; it is deleted when it closes.
void setUpForm(QWidget *form, const QString &name, const QString &title, int widthTwips, int heightTwips);
// Places a window in the middle of the primary screen's free area.
void centreOnScreen(QWidget *window);

// Text colour, size in points and underline of one label; set on the label
// itself, so they hold whatever skin is attached. The colour is the enabled
// label's: disabled, the label is grey like every disabled control.
void setTextLook(QLabel *label, const QColor &color, int pointSize = 9, bool underline = false);

} // namespace Controls

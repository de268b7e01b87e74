#pragma once

#include <QColor>
#include <QString>

class ClickableLabel;
class QLabel;
class QLineEdit;
class QRect;
class QToolButton;
class QWidget;

// Building the controls of the client's forms by their design names.
namespace Controls {

// A control named as designed (object name), placed at a rectangle given in twips.
void place(QWidget *control, const QString &name, const QRect &twipsRect);

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &twipsRect);
// A label that shows a value (a price, a status, a count): a screen reader
// reads the value itself as the label's name, current whenever it changes,
// and the caption beside it as its description.
void describeValue(QLabel *label, const QString &caption);
// Draws a caption that is wider than its label a point smaller at a time,
// down to smallestPoints, instead of cutting it.
void shrinkToFit(QLabel *label, int smallestPoints);
// A password field: each character shows as "*", as narrow as a digit, so a
// remembered password's sixteen fit the field in any font.
void maskPassword(QLineEdit *field);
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

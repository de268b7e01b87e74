#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QRect;
class QToolButton;
class QWidget;

// Controls of the recharge frames, named as designed, placed in twips and
// named for assistive technology by their caption or tool tip.
namespace FrameControls {

// A caption label before a field.
QLabel *caption(QWidget *frame, const QString &name, const QString &text, const QRect &twipsRect);
// A drop-down list (no typing) named for the caption before it.
QComboBox *list(QWidget *frame, const QString &name, const QString &accessibleName, const QRect &twipsRect);
// A small picture button with its tool tip.
QToolButton *tool(QWidget *frame, const QString &name, const QString &picture, const QString &toolTip,
                  const QRect &twipsRect);
// The frame's "立即充值" button.
QPushButton *submit(QWidget *frame, const QString &name, const QRect &twipsRect);
// The floating big-number display over a lookup's result row, hidden until used.
QLabel *bigNumber(QWidget *frame, const QString &name, const QRect &twipsRect);
// Names a field for assistive technology and places it.
void field(QWidget *control, const QString &name, const QString &accessibleName, const QRect &twipsRect);

} // namespace FrameControls

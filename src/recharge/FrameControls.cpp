/*
 * Builds the recharge frames' captions, lists, picture buttons, "立即充值" button and big-number
 * display on top of Controls. Each one is placed by its design name and a rectangle in twips.
 * list() names its combo box through field(), which places it and sets its accessible name. tool()
 * and submit() set the accessible name from their tool tip or text.
 */
#include "recharge/FrameControls.h"

#include "ui/Controls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace FrameControls {

QLabel *caption(QWidget *frame, const QString &name, const QString &text, const QRect &twipsRect)
{
    QLabel *label = Controls::label(frame, name, text, twipsRect);
    // Right alignment makes each caption end against the field placed after it.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QComboBox *list(QWidget *frame, const QString &name, const QString &accessibleName, const QRect &twipsRect)
{
    auto *combo = new QComboBox(frame);
    // Only the combo box is made here; naming and placing go through field(), the same helper the
    // frames use for their other input controls.
    field(combo, name, accessibleName, twipsRect);
    return combo;
}

QToolButton *tool(QWidget *frame, const QString &name, const QString &picture, const QString &toolTip,
                  const QRect &twipsRect)
{
    QToolButton *button = Controls::pictureButton(frame, name, picture, toolTip, twipsRect);
    button->setAccessibleName(toolTip);
    return button;
}

QPushButton *submit(QWidget *frame, const QString &name, const QRect &twipsRect)
{
    const QString text = QStringLiteral("立即充值");
    auto *button = new QPushButton(text, frame);
    Controls::place(button, name, twipsRect);
    button->setAccessibleName(text);
    return button;
}

QLabel *bigNumber(QWidget *frame, const QString &name, const QRect &twipsRect)
{
    QLabel *label = Controls::label(frame, name, QString(), twipsRect);
    label->setFont(QFont(QStringLiteral("Verdana"), 15, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: #ff0000; background-color: #fffdca;")); // red on RGB 255, 253, 202
    label->setAlignment(Qt::AlignCenter);
    // Starts hidden, so the label takes no room on screen until a lookup fills it and shows it.
    label->hide();
    return label;
}

void field(QWidget *control, const QString &name, const QString &accessibleName, const QRect &twipsRect)
{
    Controls::place(control, name, twipsRect);
    // The accessible name is set after placing, so it overrides anything Controls::place might
    // set.
    control->setAccessibleName(accessibleName);
}

} // namespace FrameControls

#include "ui/Controls.h"

#include "ui/ClickableLabel.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

void Controls::setUpForm(QWidget *form, const QString &name, const QString &title, int widthTwips, int heightTwips)
{
    form->setObjectName(name);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowTitle(title);
    form->setFixedSize(twips(widthTwips), twips(heightTwips));
}

void Controls::centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = window->rect();
        centred.moveCenter(screen->availableGeometry().center());
        window->move(centred.topLeft());
    }
}

void Controls::place(QWidget *control, const QString &name, const QRect &twipsRect)
{
    control->setObjectName(name);
    control->setGeometry(twips(twipsRect.x()), twips(twipsRect.y()), twips(twipsRect.width()),
                         twips(twipsRect.height()));
}

QLabel *Controls::label(QWidget *parent, const QString &name, const QString &text, const QRect &twipsRect)
{
    auto *control = new QLabel(text, parent);
    place(control, name, twipsRect);
    return control;
}

ClickableLabel *Controls::link(QWidget *parent, const QString &name, const QString &text,
                               const QRect &twipsRect)
{
    auto *control = new ClickableLabel(text, parent);
    place(control, name, twipsRect);
    return control;
}

QToolButton *Controls::pictureButton(QWidget *parent, const QString &name, const QString &picture,
                                     const QString &toolTip, const QRect &twipsRect)
{
    auto *button = new QToolButton(parent);
    place(button, name, twipsRect);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(picture));
    const int side = qMin(button->width(), button->height()) - 4;
    button->setIconSize(QSize(side, side));
    button->setToolTip(toolTip);
    return button;
}

void Controls::setTextLook(QLabel *label, const QColor &color, int pointSize, bool underline)
{
    // The colour holds while the label is enabled only: a disabled one takes
    // the skin's grey, as every disabled control does.
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %2pt; text-decoration: %3; } QLabel:enabled { color: %1; }")
                             .arg(color.name())
                             .arg(pointSize)
                             .arg(underline ? QStringLiteral("underline") : QStringLiteral("none")));
}

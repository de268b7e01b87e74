/*
 * Builds the client's forms from design data given in twips. Each helper makes a widget, and
 * place() names it and turns its twips rectangle into pixels through twips(), so the control lands
 * where the design put it. The other helpers set looks on the single widget itself.
 */
#include "ui/Controls.h"

#include "ui/ClickableLabel.h"
#include "ui/DeferredIcon.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QToolButton>

void Controls::setUpForm(QWidget *form, const QString &name, const QString &title, int widthTwips, int heightTwips)
{
    form->setObjectName(name);
    // Closing the form frees it, so no caller may use its pointer after close.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowTitle(title);
    form->setFixedSize(twips(widthTwips), twips(heightTwips));
}

void Controls::centreOnScreen(QWidget *window)
{
    // With no primary screen, the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // A 400 by 300 window centred on a free area whose centre is (960, 520) gets its top-left
        // near (760, 370).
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

void Controls::describeValue(QLabel *label, const QString &caption)
{
    label->setAccessibleName(QString());
    label->setAccessibleDescription(caption);
}

void Controls::shrinkToFit(QLabel *label, int smallestPoints)
{
    QFont font = label->font();
    // Steps down one point at a time until the text fits the label's present width or
    // smallestPoints is reached. With a pixel-sized font, pointSize() is -1 and nothing changes.
    while (font.pointSize() > smallestPoints && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
}

namespace {
// The look of the client's style, with "*" as a password's mask.
class AsteriskMask final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void Controls::maskPassword(QLineEdit *field)
{
    auto *style = new AsteriskMask;
    // Parented to the field, the style is deleted with it; each masked field gets its own.
    style->setParent(field);
    field->setStyle(style);
    field->setEchoMode(QLineEdit::Password);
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
    // A click on the button leaves the keyboard focus in the field that had it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(DeferredIconEngine::icon(picture));
    // The width and height are read after place(): a 24 by 20 button shows a 16 by 16 icon.
    const int side = qMin(button->width(), button->height()) - 4;
    button->setIconSize(QSize(side, side));
    button->setToolTip(toolTip);
    return button;
}

// The style sheet replaces any the label had. The .arg calls fill %1, %2 and %3 in turn with the
// colour name, the size and the decoration.
void Controls::setTextLook(QLabel *label, const QColor &color, int pointSize, bool underline)
{
    // The colour holds while the label is enabled only: a disabled one takes
    // the skin's grey, as every disabled control does.
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %2pt; text-decoration: %3; } QLabel:enabled { color: %1; }")
                             .arg(color.name())
                             .arg(pointSize)
                             .arg(underline ? QStringLiteral("underline") : QStringLiteral("none")));
}

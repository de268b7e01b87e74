/*
 * A purchase-price label with a display rule. showPrice stores the price text and shows either it
 * or the maintenance word for zero. With HidePrice set to 1, a numeric text is swapped for the
 * Hidden word and kept in m_kept. Mouse entry or movement calls reveal, which restores the kept
 * text, and followHidePrice re-applies the setting.
 */
#include "recharge/PriceLabel.h"

#include "core/Money.h"
#include "core/Settings.h"
#include "ui/Controls.h"

#include <QMouseEvent>

namespace {
const QColor kPriceColour(255, 0, 0);
}

PriceLabel::PriceLabel(const Settings &settings, QWidget *parent)
    : QLabel(parent)
    , m_settings(settings)
{
    setToolTip(QStringLiteral("进价"));
    Controls::describeValue(this, toolTip());
    setMouseTracking(true);
    setLook(false);
}

void PriceLabel::showPrice(const QString &price)
{
    m_price = price;
    // Zero is compared as Money, so "0.00" shows Maintenance while m_price keeps "0.00".
    setText(Money::fromText(price) == Money::fromFen(0) ? Maintenance : price);
    // Maintenance is not a number, so the maintenance word is never hidden.
    if (m_settings.HidePrice == 1 && showsNumber())
        hideAgain();
    else
        setLook(false);
}

void PriceLabel::clearPrice()
{
    m_price.clear();
    clear();
    setLook(false);
}

bool PriceLabel::showsNumber() const
{
    bool number = false;
    text().toDouble(&number);
    return number;
}

void PriceLabel::reveal()
{
    // Only the Hidden word is replaced; a shown price is left as it is.
    if (text() != Hidden)
        return;
    setText(m_kept);
    setLook(false);
}

bool PriceLabel::hideAgain()
{
    if (!showsNumber())
        return false;
    // The shown text is kept before it is replaced, so reveal can bring it back.
    m_kept = text();
    setText(Hidden);
    setLook(true);
    return true;
}

void PriceLabel::followHidePrice()
{
    if (m_settings.HidePrice == 1)
        hideAgain();
    else
        reveal();
}

// Taken here, so that the frame beneath does not see a move over its background.
void PriceLabel::mouseMoveEvent(QMouseEvent *event)
{
    reveal();
    // The move is accepted so that it does not propagate to the parent.
    event->accept();
}

void PriceLabel::enterEvent(QEnterEvent *event)
{
    reveal();
    QLabel::enterEvent(event);
}

void PriceLabel::setLook(bool underline)
{
    m_underlined = underline;
    Controls::setTextLook(this, kPriceColour, 9, underline);
}

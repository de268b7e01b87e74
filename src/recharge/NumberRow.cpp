/*
 * Keeps the lookup display of one number field in step with the field. Every cleaned change clears
 * the attribution, city, amounts and price, and with BigNum set to 1 it shows the big grouped
 * copy. leave() decides whether a lookup is due. show() fills the controls only while the field
 * still holds the number that was asked. Each amount item carries its price in fen as item data,
 * which showAmountPrice formats.
 */
#include "recharge/NumberRow.h"

#include "core/Money.h"
#include "core/Settings.h"
#include "recharge/ItemService.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRules.h"
#include "recharge/PriceLabel.h"

#include <QComboBox>
#include <QLabel>

NumberRow::NumberRow(const Settings &settings, const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_c(controls)
{
    connect(m_c.field, &NumberField::changed, this, &NumberRow::onChanged);
    connect(m_c.amounts, &QComboBox::activated, this, &NumberRow::showAmountPrice);
    m_c.big->hide();
}

void NumberRow::onChanged()
{
    m_c.attribution->clear();
    m_c.city->clear();
    m_c.amounts->clear();
    m_c.price->clearPrice();
    const QString text = m_c.field->text();
    // The big display is refreshed only for non-empty text and only when the setting is exactly 1.
    if (text.isEmpty() || m_settings.BigNum != 1)
        return;
    m_c.big->setText(NumberRules::bigNumberText(text));
    showBig(true);
}

bool NumberRow::leave()
{
    showBig(false);
    const QString text = m_c.field->text();
    QString digits = text;
    // Dashes are removed so that a landline like "010-12345678" counts as a number.
    digits.remove(QLatin1Char('-'));
    if (!text.isEmpty() && !NumberRules::readsAsNumber(digits))
        m_c.field->keepFocus();
    // The attribution is cleared on every change, so an empty attribution means no lookup has been
    // shown since the last edit. Length counts the dash, so 10 to 13 characters.
    return NumberRules::lookupLength(text) && m_c.attribution->text().isEmpty();
}

void NumberRow::show(const QString &asked, const ItemService::NumberDetail &detail, bool withCity)
{
    // The reply is for a number the field no longer holds, so it is dropped.
    if (m_c.field->text() != asked)
        return;
    if (const auto attribution = detail.attribution())
        m_c.attribution->setText(*attribution);
    if (withCity && detail.city)
        m_c.city->setText(QStringLiteral("归属城市:") + *detail.city);
    m_c.amounts->clear();
    for (const ItemService::Amount &amount : detail.amounts)
        m_c.amounts->addItem(amount.face, amount.fen);
    if (m_c.amounts->count() == 0) {
        m_c.price->clearPrice();
        return;
    }
    // setCurrentIndex does not emit activated, so the price is shown directly.
    m_c.amounts->setCurrentIndex(0);
    showAmountPrice();
}

void NumberRow::showAmountPrice()
{
    if (m_c.amounts->currentIndex() < 0)
        return;
    // The item's fen is turned into Money and written with two decimals.
    m_c.price->showPrice(Money::fromFen(m_c.amounts->currentData().toLongLong()).toText(2));
}

void NumberRow::showBig(bool shown)
{
    m_c.big->setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
    m_c.big->setVisible(shown);
    // NumBig overlaps the attribution row, so it is raised to sit above those labels.
    if (shown)
        m_c.big->raise();
}

#pragma once

#include <QComboBox>

// The editable amount of a QQ product or game: its list holds the offered
// amounts, its unit price is the product's purchase price of one unit. Only
// digits can be put into it, and nothing while the product locks its amount
// (the offered amounts can still be chosen from the list).
class AmountBox : public QComboBox
{
    Q_OBJECT

public:
    explicit AmountBox(QWidget *parent);

    QString unitPrice() const { return m_unitPrice; }
    void setUnitPrice(const QString &price) { m_unitPrice = price; }

    bool locked() const { return m_locked; }
    void setLocked(bool locked);

private:
    QString m_unitPrice;
    bool m_locked = false;
};

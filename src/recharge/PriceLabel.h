#pragma once

#include <QLabel>

class Settings;

// A purchase-price label ("进价"). While prices are hidden (HidePrice 1) a
// price shows as "显示" underlined and is kept; the mouse over the label
// shows it. A zero price shows "维护": not on sale.
class PriceLabel : public QLabel
{
    Q_OBJECT

public:
    static inline const QString Hidden = QStringLiteral("显示");
    static inline const QString Maintenance = QStringLiteral("维护");

    PriceLabel(const Settings &settings, QWidget *parent);

    // Shows a price written as decimal text, under the display rule.
    void showPrice(const QString &price);
    // No price: the label empties.
    void clearPrice();

    // The last price shown, whether hidden or not ("" when none, "0.00" for "维护").
    QString price() const { return m_price; }
    // The value kept while prices are hidden: the last price hidden, "" until then.
    QString keptValue() const { return m_kept; }
    bool showsNumber() const;
    bool underlined() const { return m_underlined; }

    // The mouse over the label: a hidden price shows.
    void reveal();
    // Hides a shown price again; false when the label shows no number.
    bool hideAgain();
    // HidePrice was changed: a shown price hides, a hidden one shows.
    void followHidePrice();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void setLook(bool underline);

    const Settings &m_settings;
    QString m_price;
    QString m_kept;
    bool m_underlined = false;
};

#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AmountBox;
class AppContext;
class PriceLabel;
class QComboBox;
class QToolButton;
class QVariant;

// A chosen QQ product or game and the controls its detail fills: the detail
// button (description and page), the amount box (offered amounts, unit price,
// lock), the area list and the purchase price.
class ProductChoice : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QComboBox *products;
        QToolButton *detail;
        AmountBox *amount;
        PriceLabel *price;
        QComboBox *area;
    };

    ProductChoice(AppContext &context, const Controls &controls, QObject *parent);

    static inline const QString NoArea = QStringLiteral("无区服");

    // Fills the product list from a list request; nothing is chosen. False
    // when the reply was dropped: another list was asked for meanwhile (it is
    // the agent's choice now), or the list went away.
    bool fillProducts(const QString &url);
    // Fetches the detail of the chosen product and fills the controls;
    // beforeAmounts runs just before the first amount is chosen.
    void choose(const std::function<void()> &beforeAmounts = {});
    // The areas of the chosen product, none of them chosen.
    void loadAreas();
    // The price of the amount: unit price times amount, three decimals.
    void showAmountPrice();

    QString link() const { return m_link; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onAmountEdited(const QString &text);
    bool stillChosen(const QVariant &product, const QString &text) const;

    AppContext &m_context;
    Controls m_c;
    QString m_link;
    // Product lists asked for so far; only the latest one's reply is shown.
    quint64 m_fillsAsked = 0;
};

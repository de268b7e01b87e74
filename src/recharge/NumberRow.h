#pragma once

#include <QObject>

class NumberField;
class PriceLabel;
class QComboBox;
class QLabel;
class Settings;

namespace ItemService {
struct NumberDetail;
}

// A phone-number field with what its lookup fills: the region and carrier,
// the city, the amounts on sale and the purchase price, and the big-number
// display over them. Any edit forgets the last lookup.
class NumberRow : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        NumberField *field;
        QLabel *attribution;
        QLabel *city;
        QComboBox *amounts;
        PriceLabel *price;
        QLabel *big;
    };

    NumberRow(const Settings &settings, const Controls &controls, QObject *parent);

    // The number left its field: the big display goes, a text that is not a
    // number keeps the focus. True when the number is due for a lookup.
    bool leave();
    // The lookup's result for the number asked: attribution, city (when
    // given) and the amounts, the first of them chosen. Dropped when the field
    // no longer holds that number: nothing is shown for the number it holds,
    // so leaving the field looks that one up.
    void show(const QString &asked, const ItemService::NumberDetail &detail, bool withCity);
    // The price of the chosen amount: its purchase price in fen.
    void showAmountPrice();

private:
    void onChanged();
    void showBig(bool shown);

    const Settings &m_settings;
    Controls m_c;
};

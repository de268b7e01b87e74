#pragma once

#include <QFrame>

class AppContext;
class ClickableLabel;
class NumberField;
class NumberRow;
class PriceLabel;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class VoiceReadout;
struct SessionKey;

namespace ItemService {
struct NumberDetail;
}

// FrameCZ(0), phone credit: sales channel, number with its lookup, amount and
// purchase price. The points-discount counter and exchange button of the
// account panel sit on it too (DisTimes, DisExchange).
class PhoneCreditFrame : public QFrame
{
    Q_OBJECT

public:
    static inline const QString PointsChannel = QStringLiteral("积分特惠");

    PhoneCreditFrame(AppContext &context, VoiceReadout &voice, QWidget *parent);

    // The selected channel's item data, sent as "partner".
    int partner() const;
    // Selects the first channel and runs the channel change.
    void selectFirstChannel();
    void onChannelChanged();
    // The lookup of the number in Mobile with the selected channel.
    void lookUp();

    QComboBox *ComboChannel;
    NumberField *Mobile;
    QToolButton *Voice;
    QToolButton *PhoneBook;
    ClickableLabel *Attribution;
    QLabel *City;
    QLabel *NumBig;
    QComboBox *ComboAmount;
    PriceLabel *MbPrice;
    QToolButton *SwitchPL;
    QPushButton *CommandMb;

signals:
    // SwitchPL: the batch frame takes this frame's place.
    void batchRequested();

private:
    void buildControls();
    void onMobileLeft();
    void showLookup(const QString &number, const SessionKey &session, const ItemService::NumberDetail &detail,
                    bool withCity);

    AppContext &m_context;
    VoiceReadout &m_voice;
    NumberRow *m_row;
};

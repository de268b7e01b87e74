#pragma once

#include "recharge/FrameOnDemand.h"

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

// FrameCZ(3), mobile data packs: the number with its lookup, the pack size
// and its purchase price, and the price table on the portal.
class FlowFrame : public FrameOnDemand
{
    Q_OBJECT

public:
    FlowFrame(AppContext &context, VoiceReadout &voice, QWidget *parent);

    // The lookup of the number in FlowAccount.
    void lookUp();

    QComboBox *ComboFlow;
    QToolButton *FlowDetail;
    NumberField *FlowAccount;
    QToolButton *Voice3;
    ClickableLabel *Attribution2;
    QLabel *City2;
    QLabel *NumBig2;
    QComboBox *FlowAmount;
    PriceLabel *MbPrice2;
    QPushButton *CommandFl;

protected:
    void buildControls() override;

private:
    void onAccountLeft();

    AppContext &m_context;
    VoiceReadout &m_voice;
    NumberRow *m_row;
};

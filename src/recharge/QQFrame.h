#pragma once

#include "recharge/FrameOnDemand.h"

class AmountBox;
class AppContext;
class NumberField;
class PriceLabel;
class ProductChoice;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class VoiceReadout;

// FrameCZ(1), QQ products: product type and product from the service, QQ
// number, amount and price; QQ vouchers ("QQ点券") also need a game area,
// which makes the frame taller.
class QQFrame : public FrameOnDemand
{
    Q_OBJECT

public:
    static constexpr int NormalHeightTwips = 2250;
    static constexpr int VoucherHeightTwips = 2550;
    static constexpr int VoucherType = 2;

    QQFrame(AppContext &context, VoiceReadout &voice, QWidget *parent);

    // Selects the first product type ("Q币Q点") and runs the type change.
    void selectFirstType();
    void onTypeChanged();
    // The normal layout, without the area row.
    void showNormalLayout();

    ProductChoice &product() { return *m_product; }

    QComboBox *ComboType;
    QComboBox *ComboPid;
    QToolButton *QQDetail;
    NumberField *QQNum;
    QToolButton *Voice2;
    AmountBox *QQAmount;
    PriceLabel *QQPrice;
    QLabel *Label3;
    QComboBox *ComboArea;
    QPushButton *CommandQQ;

signals:
    // The frame grew or shrank: the order list's top moves with it.
    void layoutChanged(bool withArea);

protected:
    void buildControls() override;

private:
    void setLayout(bool withArea);

    AppContext &m_context;
    VoiceReadout &m_voice;
    ProductChoice *m_product;
};

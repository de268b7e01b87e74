/*
 * Builds the QQ recharge frame's controls at their designed twip places and ties product type,
 * product and voice readout together. buildControls creates the controls and hands the product
 * list, detail button, amount box, price label and area list to one ProductChoice, which fills
 * them from the service. A type change refills the product list for that type, chooses the first
 * product if there is one, and only then sets the layout. Only the voucher type shows the area row
 * and makes the frame taller, and each layout change is emitted so the window can move the order
 * list.
 */
#include "recharge/QQFrame.h"

#include "core/AppContext.h"
#include "recharge/AmountBox.h"
#include "recharge/FrameControls.h"
#include "recharge/ItemService.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRules.h"
#include "recharge/PriceLabel.h"
#include "recharge/ProductChoice.h"
#include "recharge/VoiceReadout.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace FrameControls;

QQFrame::QQFrame(AppContext &context, VoiceReadout &voice, QWidget *parent)
    : FrameOnDemand(parent)
    , m_context(context)
    , m_voice(voice)
{
}

void QQFrame::buildControls()
{
    caption(this, QStringLiteral("TypeCaption"), QStringLiteral("充值类型:"), {120, 90, 780, 300});
    ComboType = list(this, QStringLiteral("ComboType"), QStringLiteral("充值类型"), {960, 90, 2160, 300});
    // The item data is what onTypeChanged passes to the product-list URL and compares with
    // VoucherType, so the voucher entry must keep data 2.
    ComboType->addItem(QStringLiteral("Q币Q点"), 0);
    ComboType->addItem(QStringLiteral("QQ服务"), 1);
    ComboType->addItem(QStringLiteral("QQ点券"), 2);

    caption(this, QStringLiteral("PidCaption"), QStringLiteral("充值产品:"), {120, 480, 780, 300});
    ComboPid = list(this, QStringLiteral("ComboPid"), QStringLiteral("充值产品"), {960, 480, 2160, 300});
    QQDetail = tool(this, QStringLiteral("QQDetail"), QStringLiteral(":/pictures/detail.svg"),
                    QStringLiteral("商品说明"), {3240, 465, 330, 330});

    caption(this, QStringLiteral("QQNumCaption"), QStringLiteral("QQ号码:"), {120, 870, 780, 330});
    QQNum = new NumberField(this);
    field(QQNum, QStringLiteral("QQNum"), QStringLiteral("QQ号码"), {960, 870, 2160, 330});
    QQNum->setToolTip(QStringLiteral("QQ号码"));
    QQNum->setMaxLength(11);
    QQNum->setKeyFilter(NumberRules::digitKey);
    Voice2 = tool(this, QStringLiteral("Voice2"), QStringLiteral(":/pictures/voice.svg"), QStringLiteral("语音报号"),
                  {3240, 870, 330, 330});

    caption(this, QStringLiteral("QQAmountCaption"), QStringLiteral("充值数量:"), {120, 1260, 780, 300});
    QQAmount = new AmountBox(this);
    field(QQAmount, QStringLiteral("QQAmount"), QStringLiteral("充值数量"), {960, 1260, 1200, 300});
    QQAmount->setEditText(QStringLiteral("100"));
    caption(this, QStringLiteral("QQPriceCaption"), QStringLiteral("进价:"), {2280, 1260, 600, 300});
    QQPrice = new PriceLabel(m_context.settings, this);
    Controls::place(QQPrice, QStringLiteral("QQPrice"), {2940, 1260, 1200, 300});

    Label3 = caption(this, QStringLiteral("Label3"), QStringLiteral("游戏区服"), {120, 1650, 780, 300});
    ComboArea = list(this, QStringLiteral("ComboArea"), QStringLiteral("游戏区服"), {960, 1650, 3000, 300});

    CommandQQ = submit(this, QStringLiteral("CommandQQ"), {960, 1800, 1500, 390});
    // The frame starts in the normal layout, area row hidden, before any type has been chosen.
    setLayout(false);

    // The controls must exist before this point, and they are listed in the order of
    // ProductChoice::Controls: products, detail, amount, price, area.
    m_product = new ProductChoice(m_context, {ComboPid, QQDetail, QQAmount, QQPrice, ComboArea}, this);
    connect(ComboType, &QComboBox::activated, this, &QQFrame::onTypeChanged);
    // Choosing a product by hand fetches its detail with no beforeAmounts step.
    connect(ComboPid, &QComboBox::activated, this, [this] { m_product->choose(); });
    connect(Voice2, &QToolButton::clicked, this, [this] { m_voice.read(QQNum->text()); });
}

void QQFrame::selectFirstType()
{
    ComboType->setCurrentIndex(0);
    onTypeChanged();
}

void QQFrame::onTypeChanged()
{
    // fillProducts and choose can return after this frame was destroyed, so the guard is checked
    // before any further member is touched.
    QPointer<QQFrame> alive(this);
    // False means a newer list request took over or the list went away; that request does the
    // rest, so the layout is left alone here.
    if (!m_product->fillProducts(ItemService::qqProductListUrl(m_context.api, ComboType->currentData().toInt()))
        || !alive)
        return;
    // An empty product list chooses nothing, but the layout below still follows the type.
    if (ComboPid->count() > 0) {
        ComboPid->setCurrentIndex(0);
        m_product->choose();
        if (!alive)
            return;
    }
    // Example: type data 2 gives withArea true, which gives a 2550-twip frame; data 0 or 1 gives
    // the normal 2250.
    setLayout(ComboType->currentData().toInt() == VoucherType);
}

void QQFrame::showNormalLayout()
{
    setLayout(false);
}

void QQFrame::setLayout(bool withArea)
{
    Label3->setVisible(withArea);
    ComboArea->setVisible(withArea);
    // The frame height and the button position move together by the same 300 twips (2250 and 1800
    // normally, 2550 and 2100 with the area row), so the button stays below the last row.
    resize(width(), twips(withArea ? VoucherHeightTwips : NormalHeightTwips));
    CommandQQ->move(CommandQQ->x(), twips(withArea ? 2100 : 1800));
    emit layoutChanged(withArea);
}

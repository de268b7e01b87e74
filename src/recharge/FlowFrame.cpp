/*
 * Builds the mobile-data frame and ties its number field to a lookup. When the field is left and
 * the NumberRow says a lookup is due, the number's detail is fetched and shown across the row's
 * region, city, pack, price and big-number controls. The region link toggles the city label,
 * Voice3 reads the number aloud, and FlowDetail opens the price table in the browser the settings
 * choose.
 */
#include "recharge/FlowFrame.h"

#include "core/AppContext.h"
#include "recharge/CatalogueFailure.h"
#include "recharge/FrameControls.h"
#include "recharge/ItemService.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRow.h"
#include "recharge/PriceLabel.h"
#include "recharge/VoiceReadout.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace FrameControls;

FlowFrame::FlowFrame(AppContext &context, VoiceReadout &voice, QWidget *parent)
    : FrameOnDemand(parent)
    , m_context(context)
    , m_voice(voice)
{
}

void FlowFrame::buildControls()
{
    caption(this, QStringLiteral("FlowCaption"), QStringLiteral("流量类型:"), {120, 90, 780, 300});
    ComboFlow = list(this, QStringLiteral("ComboFlow"), QStringLiteral("流量类型"), {960, 90, 2160, 300});
    ComboFlow->addItem(QStringLiteral("全国流量包月"));
    FlowDetail = tool(this, QStringLiteral("FlowDetail"), QStringLiteral(":/pictures/detail.svg"),
                      QStringLiteral("点击查看流量价格表"), {3240, 75, 330, 330});

    caption(this, QStringLiteral("FlowAccountCaption"), QStringLiteral("手机号码:"), {120, 480, 780, 330});
    FlowAccount = new NumberField(this);
    field(FlowAccount, QStringLiteral("FlowAccount"), QStringLiteral("手机号码"), {960, 480, 2160, 330});
    FlowAccount->setToolTip(QStringLiteral("支持11位手机号码充值流量"));
    FlowAccount->setMaxLength(13);
    Voice3 = tool(this, QStringLiteral("Voice3"), QStringLiteral(":/pictures/voice.svg"), QStringLiteral("语音报号"),
                  {3240, 480, 330, 330});

    caption(this, QStringLiteral("Attribution2Caption"), QStringLiteral("号码归属:"), {120, 870, 780, 300});
    Attribution2 = Controls::link(this, QStringLiteral("Attribution2"), QString(), {960, 870, 1500, 300});
    Attribution2->setToolTip(QStringLiteral("点击显示归属城市"));
    Attribution2->setCursor(Qt::PointingHandCursor);
    City2 = Controls::label(this, QStringLiteral("City2"), QString(), {2520, 870, 1800, 300});
    // The city starts hidden; each click on the region link flips its visibility.
    City2->hide();
    // The big number's rectangle (810 to 1230) lies over the region row (870 to 1170).
    NumBig2 = bigNumber(this, QStringLiteral("NumBig2"), {960, 810, 3000, 420});

    caption(this, QStringLiteral("FlowAmountCaption"), QStringLiteral("流量包:"), {120, 1260, 780, 300});
    FlowAmount = list(this, QStringLiteral("FlowAmount"), QStringLiteral("流量包"), {960, 1260, 1200, 300});
    for (const char *amount : {"1", "2", "5", "7", "10", "15", "30", "50"})
        FlowAmount->addItem(QLatin1String(amount), 0);
    caption(this, QStringLiteral("MbPrice2Caption"), QStringLiteral("进价:"), {2280, 1260, 600, 300});
    MbPrice2 = new PriceLabel(m_context.settings, this);
    Controls::place(MbPrice2, QStringLiteral("MbPrice2"), {2940, 1260, 1200, 300});

    CommandFl = submit(this, QStringLiteral("CommandFl"), {960, 1770, 1500, 390});

    // The row is given the controls in this order: field, region link, city, pack list, price
    // label and big number. leave() and show() below are the only calls made on it here.
    m_row = new NumberRow(m_context.settings, {FlowAccount, Attribution2, City2, FlowAmount, MbPrice2, NumBig2}, this);
    connect(FlowAccount, &NumberField::left, this, &FlowFrame::onAccountLeft);
    connect(Voice3, &QToolButton::clicked, this, [this] { m_voice.read(FlowAccount->text()); });
    connect(Attribution2, &ClickableLabel::clicked, this, [this] { City2->setVisible(City2->isHidden()); });
    connect(FlowDetail, &QToolButton::clicked, this, [this] {
        m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost()
                              + QLatin1String("/umc/helpcenter/detail/?id=155"),
                          m_context.settings.IEForce);
    });
}

void FlowFrame::onAccountLeft()
{
    // A number is fetched only when leave() returns true; otherwise leaving the field does nothing
    // more.
    if (m_row->leave())
        lookUp();
}

void FlowFrame::lookUp()
{
    // The QPointer and the re-read of the field guard against the frame being destroyed, or the
    // number being changed, while the fetch was under way.
    QPointer<FlowFrame> alive(this);
    const QString number = FlowAccount->text();
    // The key is taken before the fetch, so an ended session is reported for the session that
    // asked, not for whichever session is current afterwards.
    const SessionKey session = m_context.session.key();
    const ItemService::NumberDetail detail =
        ItemService::fetchNumberDetail(m_context.api, number, QStringLiteral("&partner=0&shoptype=4"), true);
    // Only for the number still in the field; a failure is told, not left as an empty region.
    if (!alive || FlowAccount->text() != number
        || CatalogueFailure::told(m_context, window(), session, detail.outcome, CatalogueFailure::NumberUnreachable))
        return;
    // This is reached only with an Answered outcome, because told() returns true for every other
    // one.
    m_row->show(number, detail, true);
}

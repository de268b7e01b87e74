/*
 * A phone-credit panel. It builds its controls at fixed positions, hands the number field, lookup
 * labels, amount list and price to a NumberRow, and runs number lookups through ItemService. A
 * lookup starts when the field is left with a number due for one, or when the channel changes
 * while the field holds a number. In both cases the reply is shown only if the frame still exists,
 * the same channel is selected and the field still holds that number. Failures go to
 * CatalogueFailure instead of the row.
 */
#include "recharge/PhoneCreditFrame.h"

#include "core/AppContext.h"
#include "recharge/CatalogueFailure.h"
#include "recharge/FrameControls.h"
#include "recharge/ItemService.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRow.h"
#include "recharge/NumberRules.h"
#include "recharge/PriceLabel.h"
#include "recharge/VoiceReadout.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace FrameControls;


PhoneCreditFrame::PhoneCreditFrame(AppContext &context, VoiceReadout &voice, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
    , m_voice(voice)
{
    buildControls();
    // The row is made after buildControls because it takes the built pointers. The brace order
    // must match Controls: field, attribution, city, amounts, price, big.
    m_row = new NumberRow(context.settings, {Mobile, Attribution, City, ComboAmount, MbPrice, NumBig}, this);

    connect(ComboChannel, &QComboBox::activated, this, &PhoneCreditFrame::onChannelChanged);
    connect(Mobile, &NumberField::left, this, &PhoneCreditFrame::onMobileLeft);
    // Reads whatever the field holds now, looked up or not.
    connect(Voice, &QToolButton::clicked, this, [this] { m_voice.read(Mobile->text()); });
    connect(PhoneBook, &QToolButton::clicked, this, [this] {
        m_context.windows->showPhoneBook(QString());
    });
    // Each click flips the city label between shown and hidden.
    connect(Attribution, &ClickableLabel::clicked, this, [this] { City->setVisible(City->isHidden()); });
    connect(SwitchPL, &QToolButton::clicked, this, &PhoneCreditFrame::batchRequested);
}

void PhoneCreditFrame::buildControls()
{
    caption(this, QStringLiteral("ChannelCaption"), QStringLiteral("销售渠道:"), {120, 120, 780, 300});
    ComboChannel = list(this, QStringLiteral("ComboChannel"), QStringLiteral("销售渠道"), {960, 120, 2160, 300});
    const struct
    {
        const char *text;
        int partner;
    } channels[] = {{"Marbel快充", 0}, {"卡密秒充", 1}, {"网银秒充", 2}, {"积分特惠", 5}};
    // Each channel's partner value becomes its item data, which partner() reads back.
    for (const auto &channel : channels)
        ComboChannel->addItem(QString::fromUtf8(channel.text), channel.partner);
    SwitchPL = tool(this, QStringLiteral("SwitchPL"), QStringLiteral(":/pictures/batch.svg"),
                    QStringLiteral("批量充值"), {3870, 90, 330, 330});

    caption(this, QStringLiteral("MobileCaption"), QStringLiteral("充值号码:"), {120, 525, 780, 330});
    Mobile = new NumberField(this);
    field(Mobile, QStringLiteral("Mobile"), QStringLiteral("充值号码"), {960, 525, 2160, 330});
    Mobile->setToolTip(QStringLiteral("支持11位手机号码或区号-号码格式的固话小灵通充值"));
    // 13 matches the upper bound of lookupLength and fits "0755-12345678".
    Mobile->setMaxLength(13);
    Mobile->setKeyFilter(NumberRules::mobileKey);
    // The rule is set after the filter; setTextRule re-applies the rule to the text already
    // present.
    Mobile->setTextRule(NumberRules::phoneNumberText);
    Voice = tool(this, QStringLiteral("Voice"), QStringLiteral(":/pictures/voice.svg"), QStringLiteral("语音报号"),
                 {3240, 525, 330, 330});
    PhoneBook = tool(this, QStringLiteral("PhoneBook"), QStringLiteral(":/pictures/phonebook.svg"),
                     QStringLiteral("电话簿"), {3600, 525, 330, 330});

    caption(this, QStringLiteral("AttributionCaption"), QStringLiteral("号码归属:"), {120, 960, 780, 300});
    Attribution = Controls::link(this, QStringLiteral("Attribution"), QString(), {960, 960, 1500, 300});
    Attribution->setToolTip(QStringLiteral("点击显示归属城市"));
    Attribution->setCursor(Qt::PointingHandCursor);
    City = Controls::label(this, QStringLiteral("City"), QString(), {2520, 960, 1800, 300});
    City->hide();
    // NumBig shares the attribution row's area, and NumberRow raises it over the labels when
    // shown.
    NumBig = bigNumber(this, QStringLiteral("NumBig"), {960, 900, 3000, 420});

    caption(this, QStringLiteral("AmountCaption"), QStringLiteral("充值金额:"), {120, 1365, 780, 300});
    ComboAmount = list(this, QStringLiteral("ComboAmount"), QStringLiteral("充值金额"), {960, 1365, 1200, 300});
    caption(this, QStringLiteral("MbPriceCaption"), QStringLiteral("进价:"), {2280, 1365, 600, 300});
    MbPrice = new PriceLabel(m_context.settings, this);
    Controls::place(MbPrice, QStringLiteral("MbPrice"), {2940, 1365, 1200, 300});

    CommandMb = submit(this, QStringLiteral("CommandMb"), {960, 1770, 1500, 390});
}

int PhoneCreditFrame::partner() const
{
    return ComboChannel->currentData().toInt();
}

void PhoneCreditFrame::selectFirstChannel()
{
    ComboChannel->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the channel change is run by hand.
    onChannelChanged();
}

void PhoneCreditFrame::onChannelChanged()
{
    // The channel is recognised by its visible text, not its partner value.
    const bool points = ComboChannel->currentText() == PointsChannel;
    for (const char *name : {"DisExchange", "DisTimes"}) {
        // The account panel's controls are found by object name among this frame's descendants; a
        // missing one is skipped.
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            control->setVisible(points);
    }
    SwitchPL->setVisible(!points);
    // The points channel disables submit only when no discount times remain; with some left, the
    // button keeps its state.
    if (!points)
        CommandMb->setEnabled(true);
    else if (m_context.session.DiscountTimes == 0)
        CommandMb->setEnabled(false);

    // A number already looked up is looked up again for the new channel; the
    // city stays as it was.
    QString digits = Mobile->text();
    // Dashes are removed so that a dashed landline still counts as a number.
    digits.remove(QLatin1Char('-'));
    if (!NumberRules::readsAsNumber(digits))
        return;
    // The QPointer turns null if the frame is deleted before the fetch returns, which the check
    // after it relies on.
    QPointer<PhoneCreditFrame> alive(this);
    const QString number = Mobile->text();
    const int channel = partner();
    // The session key is taken before the fetch and handed to CatalogueFailure with the reply's
    // outcome.
    const SessionKey session = m_context.session.key();
    const ItemService::NumberDetail detail = ItemService::fetchNumberDetail(
        m_context.api, number, QStringLiteral("&partner=%1").arg(channel), false);
    // Another channel chosen meanwhile has asked for its own amounts.
    if (alive && partner() == channel)
        showLookup(number, session, detail, false);
}

void PhoneCreditFrame::onMobileLeft()
{
    // leave() also hides the big display and may keep the focus; false means no lookup is due.
    if (!m_row->leave())
        return;
    // For example, "01012345678" becomes "010-12345678". setText runs the text rule, which keeps
    // the landline dash, and then changed(), which clears the row before the lookup.
    const QString dashed = NumberRules::withLandlineDash(Mobile->text());
    if (dashed != Mobile->text())
        Mobile->setText(dashed);
    lookUp();
}

void PhoneCreditFrame::lookUp()
{
    QPointer<PhoneCreditFrame> alive(this);
    const QString number = Mobile->text();
    const int channel = partner();
    const SessionKey session = m_context.session.key();
    const ItemService::NumberDetail detail = ItemService::fetchNumberDetail(
        m_context.api, number, QStringLiteral("&partner=%1").arg(channel), true);
    // Another channel chosen meanwhile has asked for its own amounts.
    if (alive && partner() == channel)
        showLookup(number, session, detail, true);
}

void PhoneCreditFrame::showLookup(const QString &number, const SessionKey &session,
                                  const ItemService::NumberDetail &detail, bool withCity)
{
    // Only for the number still in the field; a failure is told, not left as an empty region.
    if (Mobile->text() != number
        || CatalogueFailure::told(m_context, window(), session, detail.outcome, CatalogueFailure::NumberUnreachable))
        return;
    // The row checks the number again before filling its controls.
    m_row->show(number, detail, withCity);
}

/*
 * Confirmation dialog for one recharge. The caller fills in product, number and amount. The first
 * showing proposes a sell price and focuses the password. 确认 checks the price and the password,
 * then writes the password digest, the remember choice, the confirmed flag and the sell price into
 * the session and accepts. While the dialog is open, the number's holder and balance can be
 * queried through Down1 once per opening; the link animates until the reply with QueryKey arrives.
 * The remaining query count can also be refreshed from the server or exchanged on the portal.
 * Sizes and positions are in twips.
 */
#include "recharge/FormConFirm.h"

#include "account/Md5.h"
#include "core/AppContext.h"
#include "core/Money.h"
#include "net/Down.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "recharge/ItemService.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QCheckBox>

#include <algorithm>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// A price as the agent writes it: digits with at most one point and at least
// one digit, no sign, no blanks, an amount the client can hold.
bool isPrice(const QString &text)
{
    // The character test rejects signs, blanks and separators such as "-5", " 5" or "1,000".
    // Money::fromText then decides whether the remaining text is an amount the client can hold,
    // e.g. "12.50".
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
    return plain && Money::fromText(text).isNumber();
}

// The dialog's fixed size, converted to pixels by twips() in the constructor.
constexpr int kWidth = 5600;
constexpr int kHeight = 4000;
constexpr int kCaptionLeft = 300;
constexpr int kValueLeft = 1350;
constexpr int kRowHeight = 330;

// A product type naming one of these carriers counts as a mobile one. Only such products get the
// number query, and they can also get the +1 sell price, where 固话 is counted as well.
const QStringList kMobileCarriers = {QStringLiteral("移动"), QStringLiteral("联通"), QStringLiteral("电信")};

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

// The reply's status as a whole number; nothing when missing or not a number.
std::optional<int> statusOf(const QString &reply)
{
    // A missing status tag gives nothing, and so does a present but non-numeric one such as "ok".
    // Surrounding blanks are trimmed, so " 0 " reads as 0.
    const auto status = TagValue(reply, QStringLiteral("status"));
    if (!status)
        return std::nullopt;
    bool ok = false;
    const int value = status->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QLabel *caption(QWidget *parent, const QString &name, const QString &text, int top)
{
    // A caption spans from kCaptionLeft to where the values start, so its width is 1350 - 300 =
    // 1050.
    return Controls::label(parent, name, text, {kCaptionLeft, top, kValueLeft - kCaptionLeft, kRowHeight});
}

void makeLink(ClickableLabel *link, const QColor &color)
{
    Controls::setTextLook(link, color, 9, true);
    link->setCursor(Qt::PointingHandCursor);
}
} // namespace

FormConFirm::FormConFirm(AppContext &context, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("FormConFirm"));
    setWindowTitle(QStringLiteral("充值确认"));
    setAccessibleName(windowTitle());
    setFixedSize(twips(kWidth), twips(kHeight));
    // The order is needed: connectControls uses the built controls, and load fills them from the
    // session, which can already fire their signals.
    buildControls();
    connectControls();
    load();
}

void FormConFirm::buildControls()
{
    caption(this, QStringLiteral("CaptionType"), QStringLiteral("充值产品:"), 270);
    LabelType = Controls::label(this, QStringLiteral("LabelType"), QString(), {kValueLeft, 210, 4000, 420});
    Controls::setTextLook(LabelType, QColor(0, 0, 0), 12);

    caption(this, QStringLiteral("CaptionAccount"), QStringLiteral("充值号码:"), 750);
    LabelAccount = Controls::label(this, QStringLiteral("LabelAccount"), QString(), {kValueLeft, 690, 4000, 420});
    Controls::setTextLook(LabelAccount, QColor(255, 0, 0), 14);

    caption(this, QStringLiteral("CaptionInfo"), QStringLiteral("号码信息:"), 1230);
    // The link starts as QueryPrompt. onMbInfo acts only while the link still reads that, which
    // limits the query to one per opening.
    MbInfo = Controls::link(this, QStringLiteral("MbInfo"), QueryPrompt, {kValueLeft, 1230, 3700, kRowHeight});
    makeLink(MbInfo, QColor(0, 0, 255));
    // The initial "0" is replaced from the session's count in load().
    QCount = Controls::link(this, QStringLiteral("QCount"), QStringLiteral("剩余0次"), {4350, 1230, 1000, kRowHeight});
    makeLink(QCount, QColor(0, 0, 255));
    QCount->setToolTip(QStringLiteral("左击兑换次数，右击刷新次数"));
    ErrInfo = Controls::link(this, QStringLiteral("ErrInfo"), QStringLiteral("[?]"), {5080, 1230, 400, kRowHeight});
    makeLink(ErrInfo, QColor(0, 0, 255));
    ErrInfo->setToolTip(QStringLiteral("为什么查不到信息?"));
    // Shown only after a successful query that returns "-" for the name or the balance.
    ErrInfo->hide();

    caption(this, QStringLiteral("CaptionAmount"), QStringLiteral("充值金额:"), 1710);
    LabelAmount = Controls::label(this, QStringLiteral("LabelAmount"), QString(), {kValueLeft, 1650, 2300, 420});
    Controls::setTextLook(LabelAmount, QColor(0, 0, 255), 14);
    PriceDown = Controls::link(this, QStringLiteral("PriceDown"), QStringLiteral("想进价更低?"),
                               {3750, 1710, 1500, kRowHeight});
    makeLink(PriceDown, QColor(255, 0, 0));
    PriceDown->setToolTip(QStringLiteral("升级版本，优惠更多"));

    QLabel *sellCaption = caption(this, QStringLiteral("CaptionSellPrice"), QStringLiteral("销售价格:"), 2190);
    SellPrice = new QLineEdit(this);
    Controls::place(SellPrice, QStringLiteral("SellPrice"), {kValueLeft, 2160, 1500, 360});
    SellPrice->setToolTip(QStringLiteral("此处默认为充值面值，请根据实际售价填写，方便利润统计"));
    SellPrice->setAccessibleName(QStringLiteral("销售价格"));
    sellCaption->setBuddy(SellPrice);
    // What is typed stays as typed: a price that is not one is refused at
    // 确认, saying why, never silently edited into another amount.
    SellPrice->setValidator(new GbkValidator(SellPrice));
    Controls::label(this, QStringLiteral("CaptionUnit"), QStringLiteral("元"), {2950, 2190, 300, kRowHeight});

    QLabel *passCaption = caption(this, QStringLiteral("CaptionPassWord"), QStringLiteral("交易密码:"), 2670);
    PassWord = new QLineEdit(this);
    Controls::place(PassWord, QStringLiteral("PassWord"), {kValueLeft, 2640, 2500, 360});
    Controls::maskPassword(PassWord);
    PassWord->setValidator(new GbkValidator(PassWord));
    PassWord->setAccessibleName(QStringLiteral("交易密码"));
    PassWord->setToolTip(QStringLiteral("交易密码"));
    passCaption->setBuddy(PassWord);
    Remember = new QCheckBox(QStringLiteral("记住"), this);
    Controls::place(Remember, QStringLiteral("Remember"), {3950, 2670, 1000, kRowHeight});
    Remember->setAccessibleName(Remember->text());

    CommandOK = new QPushButton(QStringLiteral("确认"), this);
    Controls::place(CommandOK, QStringLiteral("CommandOK"), {kValueLeft, 3240, 2500, 480});
    CommandOK->setAccessibleName(CommandOK->text());
    // Enter confirms from the password field only (below), not from the sell price.
    CommandOK->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each 300 ms tick adds one character to the "正在查询" animation. It runs from the click in
    // onMbInfo until the reply arrives.
    Timer1->setInterval(300);
    // The query goes out asynchronously. Its reply comes back through SubmitOrder together with
    // the key given to AsyncDown.
    Down1 = new Down(this);
    Down1->setObjectName(QStringLiteral("Down1"));

    const std::pair<QLabel *, QString> values[] = {{LabelType, QStringLiteral("充值产品")},
                                                   {LabelAccount, QStringLiteral("充值号码")},
                                                   {MbInfo, QStringLiteral("号码信息")},
                                                   {QCount, QStringLiteral("剩余查询次数")},
                                                   {LabelAmount, QStringLiteral("充值金额")}};
    for (const auto &[label, caption] : values)
        Controls::describeValue(label, caption);
}

void FormConFirm::connectControls()
{
    connect(CommandOK, &QPushButton::clicked, this, &FormConFirm::onCommandOK);
    // Enter confirms only here. CommandOK is not auto-default, so Enter in the sell price does not
    // confirm.
    connect(PassWord, &QLineEdit::returnPressed, this, &FormConFirm::onCommandOK);
    // Checking 记住 makes the password read-only and unchecking makes it editable. load() checking
    // the box for a remembered password also goes through this.
    connect(Remember, &QCheckBox::toggled, PassWord, &QLineEdit::setReadOnly);
    connect(MbInfo, &ClickableLabel::clicked, this, &FormConFirm::onMbInfo);
    connect(Timer1, &QTimer::timeout, this, &FormConFirm::stepQueryAnimation);
    connect(Down1, &Down::SubmitOrder, this, &FormConFirm::onQueryReply);
    connect(ErrInfo, &ClickableLabel::clicked, this, [this] {
        m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/helpcenter/detail/?id=134")),
                          m_context.settings.IEForce);
    });
    connect(PriceDown, &ClickableLabel::clicked, this, [this] {
        m_context.OpenUrl(m_context.api.WebQuickLoginUrl(QStringLiteral("/page/personal/")),
                          m_context.settings.IEForce);
    });
    // The left button opens the page for exchanging query counts, the right button refreshes the
    // count, and any other button does nothing.
    connect(QCount, &ClickableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/mall/detail/index.html?id=20007")),
                              m_context.settings.IEForce);
        else if (button == Qt::RightButton)
            refreshQueryCount();
    });
}

void FormConFirm::load()
{
    placeBesideOwner();
    const Session &session = m_context.session;
    // A remembered password is shown only as RememberedMask. The stored digest is kept aside, so
    // that onCommandOK reuses it while the mask is left unchanged.
    if (session.RememberPass) {
        Remember->setChecked(true);
        PassWord->setText(RememberedMask);
        m_passwordDigest = session.PayPass;
    }
    showQueryCount();
    // With no queries left, the link starts disabled; refreshQueryCount can enable it again.
    if (session.QueryCount == 0)
        MbInfo->setEnabled(false);
}

void FormConFirm::placeBesideOwner()
{
    if (m_owner && m_owner->isVisible()) {
        move(m_owner->x() + twips(150), (m_owner->y() + m_owner->height()) / 3);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

void FormConFirm::fill(const QString &type, const QString &account, const QString &amount)
{
    LabelType->setText(type);
    LabelAccount->setText(account);
    LabelAccount->setToolTip(account);
    LabelAmount->setText(amount);
}

void FormConFirm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing: a message box over the dialog must not reset a typed sell price.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

QString FormConFirm::defaultSellPrice(const QString &type, double amount, bool addOne)
{
    // Worked example with addOne: type "移动话费" and amount 30 give "31.00", while amount 50 gives
    // "50.00". A type with none of the four names keeps its amount.
    const bool phoneOrData = containsAny(type, kMobileCarriers + QStringList{QStringLiteral("固话")});
    const double price = addOne && phoneOrData && amount <= 30 ? amount + 1 : amount;
    // Always two decimals, so an amount of 5 is proposed as "5.00".
    return QString::number(price, 'f', 2);
}

void FormConFirm::activate()
{
    QString amountText = LabelAmount->text();
    // The label holds the unit, as in "30 元", so the unit is removed before parsing. Text that
    // still does not parse gives 0, and the proposed price is then "0.00".
    amountText.remove(QStringLiteral(" 元"));
    const double amount = amountText.trimmed().toDouble();
    // Only a SePriceAdd of exactly 1 turns the +1 on.
    SellPrice->setText(defaultSellPrice(LabelType->text(), amount, m_context.settings.SePriceAdd == 1));
    // A product without a carrier name cannot be queried, whatever the count.
    if (!typeHasCarrier())
        MbInfo->setEnabled(false);
    // A remembered password already fills the field, and focus is then left where it is.
    if (PassWord->text().isEmpty())
        PassWord->setFocus();
}

bool FormConFirm::typeHasCarrier() const
{
    return containsAny(LabelType->text(), kMobileCarriers);
}

void FormConFirm::showQueryCount()
{
    QCount->setText(QStringLiteral("剩余%1次").arg(m_context.session.QueryCount));
}

void FormConFirm::refreshQueryCount()
{
    QPointer<FormConFirm> alive(this);
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/user/information.asp")));
    // The guard covers the dialog being destroyed before HttpGet returns.
    if (!alive)
        return;
    Session &session = m_context.session;
    // A missing qcount, or one toInt16 does not accept, leaves the session's count unchanged; the
    // label is redrawn either way.
    if (const auto count = TagValue(reply, QStringLiteral("qcount"))) {
        if (const auto number = toInt16(*count))
            session.QueryCount = *number;
    }
    showQueryCount();
    // The link is only ever enabled here, never disabled, and only with queries left and a carrier
    // product.
    if (session.QueryCount > 0 && typeHasCarrier())
        MbInfo->setEnabled(true);
}

void FormConFirm::onMbInfo()
{
    // One query for each opening: the link reads "点击查询" only until it is clicked.
    if (!MbInfo->isEnabled() || MbInfo->text() != QueryPrompt)
        return;
    QString number = LabelAccount->text();
    // A number written with dashes is sent as digits only.
    number.remove(QLatin1Char('-'));
    Down1->AsyncDown(ItemService::numberCheckUrl(m_context.api, number), QueryKey);
    // Clearing the text starts the animation at its first step. It also blocks further clicks,
    // because the text no longer reads QueryPrompt.
    MbInfo->setText(QString());
    Controls::setTextLook(MbInfo, QColor(0, 0, 255));
    MbInfo->setCursor(Qt::ArrowCursor);
    Timer1->start();
}

void FormConFirm::stepQueryAnimation()
{
    static const QStringList steps = {QString(), QStringLiteral("正"), QStringLiteral("正在"), QStringLiteral("正在查"),
                                      QStringLiteral("正在查询")};
    // The current text is found among the steps and replaced by the next one, wrapping from "正在查询"
    // back to empty. Once the reply has written any other text, indexOf gives -1 and the text is
    // left alone.
    const int at = steps.indexOf(MbInfo->text());
    if (at >= 0)
        MbInfo->setText(steps.at((at + 1) % steps.size()));
}

void FormConFirm::onQueryReply(const QString &reply, const QString &key)
{
    // Replies under other keys belong to other requests on the same Down and are ignored.
    if (key != QueryKey)
        return;
    Timer1->stop();
    // The count is hidden as soon as any reply for the query arrives, whatever its status.
    QCount->hide();
    const auto status = statusOf(reply);
    if (!status) {
        // No answer, or not one of the service's: say so instead of animating for ever.
        MbInfo->setText(QStringLiteral("查询失败"));
        MbInfo->setToolTip(QStringLiteral("服务无应答,请稍后再试"));
    } else if (*status != 0) {
        // A non-zero status shows the service's msg, or an empty link when the reply has none.
        MbInfo->setText(TagValue(reply, QStringLiteral("msg")).value_or(QString()));
    } else {
        Session &session = m_context.session;
        // A successful query reports the remaining count, which then replaces the session's count.
        if (const auto count = TagValue(reply, QStringLiteral("qcount"))) {
            if (const auto number = toInt16(*count))
                session.QueryCount = *number;
        }
        const QString realName = TagValue(reply, QStringLiteral("realname")).value_or(QString());
        const QString balance = TagValue(reply, QStringLiteral("balance")).value_or(QString());
        // The link shows at most 7 characters of the name, and the tooltip shows it whole. For
        // example, a name "-" with balance "12.30" reads "姓名：- 余额：12.30" and brings up ErrInfo.
        MbInfo->setText(QStringLiteral("姓名：") + realName.left(7) + QStringLiteral(" 余额：") + balance);
        MbInfo->setToolTip(realName);
        if (realName == QLatin1String("-") || balance == QLatin1String("-"))
            ErrInfo->show();
    }
}

void FormConFirm::onCommandOK()
{
    // An empty sell price passes and is stored empty. A non-empty one must pass isPrice; otherwise
    // the warning gives the reason and focus returns to the field.
    if (!SellPrice->text().isEmpty() && !isPrice(SellPrice->text())) {
        MessageBox::warning(this, SellPriceRefusedText);
        SellPrice->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (PassWord->text().isEmpty()) {
        MessageBox::warning(this, QStringLiteral("请输入交易密码!"));
        return;
    }
    // An unchanged mask keeps the remembered digest, and anything else is hashed anew. The digest
    // is stored in the session even when 记住 is unchecked.
    if (PassWord->text() != RememberedMask)
        m_passwordDigest = Md5ShortForm(PassWord->text());
    Session &session = m_context.session;
    session.PayPass = m_passwordDigest;
    session.RememberPass = Remember->isChecked();
    // Only this path sets OrderConfirmed and the sell price. Closing the dialog leaves them as
    // they were.
    session.OrderConfirmed = true;
    session.OrderSellPrice = SellPrice->text();
    accept();
}

/*
 * Builds the account strip: avatar, account name, edition level with a level-up badge, balance or
 * points behind a switch, and buttons for deposit, messages and the web portal. The discount-times
 * link and the exchange button go into the phone-credit frame passed in. The constructor builds
 * and wires the controls, starts a one-minute timer that refreshes the balance every few ticks,
 * and registers the panel as the context's balance provider; the destructor withdraws it. Each
 * network handler takes its reply as returned text, checks a QPointer afterwards and stops if the
 * panel is gone. Balance replies carry a request number, so an older reply cannot overwrite a
 * newer one.
 */
#include "account/AccountPanel.h"

#include "account/Editions.h"
#include "core/AppContext.h"
#include "core/Money.h"
#include "net/Down.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QIcon>
#include <QImage>
#include <QMovie>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {
// Sent with the balance POST, whose body is the identity form.
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
// setUserNameLook compares colours against this one to decide the underline and which way
// blinkUserName toggles.
const QColor kPromptBlue(0, 0, 255);
const QColor kPromptRed(255, 0, 0);
const QColor kAccountText(1, 1, 1);
// Side of the square avatar, in twips like all the geometry here.
constexpr int kAvatarTwips = 900;
} // namespace

AccountPanel::AccountPanel(AppContext &context, Down &down, QWidget *phoneCreditFrame, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_down(down)
{
    setObjectName(QStringLiteral("AccountPanel"));
    setGeometry(0, 0, twips(4750), twips(1150));
    buildControls(phoneCreditFrame);
    connectControls();

    TimerBalance = new QTimer(this);
    TimerBalance->setObjectName(QStringLiteral("TimerBalance"));
    // Fires every 60000 ms. onTimerBalance counts ticks, so a refresh does not happen on every
    // tick.
    TimerBalance->setInterval(60000);
    connect(TimerBalance, &QTimer::timeout, this, &AccountPanel::onTimerBalance);
    TimerBalance->start();
    // Must stay paired with the withdraw in the destructor, so the context never keeps a destroyed
    // panel as provider.
    m_context.balance.provide(*this);
}

AccountPanel::~AccountPanel()
{
    m_context.balance.withdraw(*this);
}

QString AccountPanel::balanceText() const
{
    return UserBalance->text();
}

QString AccountPanel::accountName() const
{
    return UserName->text();
}

void AccountPanel::buildControls(QWidget *phoneCreditFrame)
{
    UserImage = Controls::link(this, QStringLiteral("UserImage"), QString(), {240, 120, kAvatarTwips, kAvatarTwips});
    UserImage->setToolTip(QStringLiteral("点击去通行证更新头像"));
    // Stays until a non-null image arrives through PicReceived.
    showDefaultAvatar();

    UserName = Controls::link(this, QStringLiteral("UserName"), LogInCaption, {1260, 120, 2280, 300});
    setUserNameLook(kPromptBlue, 9);

    Controls::label(this, QStringLiteral("LevelCaption"), QStringLiteral("等级:"), {1260, 480, 450, 270});
    UserLevel = Controls::label(this, QStringLiteral("UserLevel"), QString(), {1680, 480, 780, 270});
    Controls::describeValue(UserLevel, QStringLiteral("等级"));
    LevelImage = Controls::label(this, QStringLiteral("LevelImage"), QString(), {2460, 465, 300, 300});
    LevelImage->setScaledContents(true);
    LevelTips = Controls::link(this, QStringLiteral("LevelTips"), QString(), {2820, 480, 900, 270});
    LevelTips->setToolTip(QStringLiteral("点此升级"));
    LevelTips->hide();
    // The animated badge plays only while the tip is shown, so a hidden tip
    // costs no redraws.
    auto *badge = new QMovie(QStringLiteral(":/pictures/levelup.gif"), QByteArray(), LevelTips);
    LevelTips->setMovie(badge);
    // Shows the first frame while the movie is stopped; showEdition starts it only when the tip is
    // visible.
    badge->jumpToFrame(0);

    MJShow = Controls::label(this, QStringLiteral("MJShow"), BalanceCaption, {1260, 810, 780, 270});
    BalanceView = new QWidget(this);
    Controls::place(BalanceView, QStringLiteral("BalanceView"), {1935, 810, 1200, 270});
    // UserBalance and NoShow share the same spot in BalanceView. onUserBalancePressed and
    // onNoShowClicked show one and hide the other.
    UserBalance = Controls::link(BalanceView, QStringLiteral("UserBalance"), QStringLiteral("0.00"), {0, 0, 1200, 270});
    UserBalance->setToolTip(QStringLiteral("左键隐藏，右键刷新"));
    Controls::describeValue(UserBalance, QStringLiteral("余额，") + UserBalance->toolTip());
    UserBalance->setStyleSheet(QStringLiteral("color: #e8590c; font-weight: bold;"));
    NoShow = Controls::link(BalanceView, QStringLiteral("NoShow"), QStringLiteral("显示"), {0, 0, 450, 270});
    Controls::setTextLook(NoShow, QColor(0, 0, 255), 9, true);
    NoShow->hide();
    // Sits exactly where BalanceView sits; onSwitchClicked shows one or the other.
    JiFen = Controls::link(this, QStringLiteral("JiFen"), QString(), {1935, 810, 1200, 270});
    JiFen->setToolTip(QStringLiteral("点击刷新积分"));
    Controls::describeValue(JiFen, QStringLiteral("积分，") + JiFen->toolTip());
    JiFen->setStyleSheet(QStringLiteral("color: #e8590c; font-weight: bold;"));
    JiFen->hide();

    Switch = Controls::pictureButton(this, QStringLiteral("Switch"), QStringLiteral(":/pictures/switch.svg"),
                                     QStringLiteral("切换余额/积分"), {3135, 780, 330, 330});
    Pickup = Controls::pictureButton(this, QStringLiteral("Pickup"), QStringLiteral(":/pictures/pickup.svg"),
                                     QStringLiteral("提取积分"), {3465, 780, 330, 330});
    Pickup->hide();

    Deposit = Controls::pictureButton(this, QStringLiteral("Deposit"), QStringLiteral(":/pictures/deposit.svg"),
                                      QStringLiteral("资金储值"), {3600, 105, 345, 345});
    MsgCenter1 = Controls::pictureButton(this, QStringLiteral("MsgCenter1"),
                                         QStringLiteral(":/pictures/message-new.svg"),
                                         QStringLiteral("您有一条新消息"), {3960, 105, 345, 345});
    // Placed on top of MsgCenter1 and hidden, so only one of the two message buttons shows at a
    // time.
    MsgCenter = Controls::pictureButton(this, QStringLiteral("MsgCenter"), QStringLiteral(":/pictures/message.svg"),
                                        QStringLiteral("当前无新消息"), {3960, 105, 345, 345});
    MsgCenter->hide();
    TVLWeb = Controls::pictureButton(this, QStringLiteral("TVLWeb"), QStringLiteral(":/pictures/web.svg"),
                                     QStringLiteral("进入WEB版"), {4320, 105, 345, 345});

    // Parented to the phone-credit frame, so its geometry is in that frame's coordinates and the
    // frame owns it.
    DisTimes = Controls::link(phoneCreditFrame, QStringLiteral("DisTimes"), QStringLiteral("剩0次"),
                              {3240, 120, 600, 270});
    DisTimes->setToolTip(QStringLiteral("点击刷新"));
    Controls::setTextLook(DisTimes, QColor(0, 0, 255), 9, true);
    DisTimes->hide();
    DisExchange = Controls::pictureButton(phoneCreditFrame, QStringLiteral("DisExchange"),
                                          QStringLiteral(":/pictures/exchange.svg"), QStringLiteral("积分兑换"),
                                          {3870, 90, 330, 330});
    DisExchange->hide();
}

void AccountPanel::connectControls()
{
    connect(UserName, &ClickableLabel::clicked, this, &AccountPanel::userNameClicked);
    connect(UserBalance, &ClickableLabel::pressed, this, &AccountPanel::onUserBalancePressed);
    connect(NoShow, &ClickableLabel::clicked, this, &AccountPanel::onNoShowClicked);
    connect(Switch, &QToolButton::clicked, this, &AccountPanel::onSwitchClicked);
    connect(JiFen, &ClickableLabel::clicked, this, &AccountPanel::onJiFenClicked);
    connect(Pickup, &QToolButton::clicked, this, &AccountPanel::onPickupClicked);
    connect(DisTimes, &ClickableLabel::clicked, this, &AccountPanel::onDisTimesClicked);
    connect(LevelTips, &ClickableLabel::clicked, this, [this] { m_context.windows->showLevelUp(); });
    // Every PicReceived from the shared Down object replaces the avatar, whichever request
    // produced it.
    connect(&m_down, &Down::PicReceived, this, &AccountPanel::showAvatar);

    connect(Deposit, &QToolButton::clicked, this, [this] {
        whenLoggedIn([this] {
            m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/fund/deposit/")),
                              m_context.settings.IEForce);
        });
    });
    // Unlike deposit, avatar and web, this opens the page without going through whenLoggedIn.
    connect(DisExchange, &QToolButton::clicked, this, [this] {
        m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/mall/detail/index.html?id=20008")),
                          m_context.settings.IEForce);
    });
    connect(UserImage, &ClickableLabel::clicked, this, [this] {
        whenLoggedIn([this] { m_context.OpenUrl(m_context.api.PortalJumpUrl(), m_context.settings.IEForce); });
    });
    connect(TVLWeb, &QToolButton::clicked, this, [this] {
        whenLoggedIn([this] { m_context.OpenUrl(m_context.api.WebQuickLoginHomeUrl(), m_context.settings.IEForce); });
    });
}

void AccountPanel::whenLoggedIn(const std::function<void()> &action)
{
    // When logged out, the action is dropped, not queued. It runs only if the user clicks again
    // after logging in.
    if (m_context.session.loggedIn())
        action();
    else
        m_context.windows->startLoginPrompt();
}

void AccountPanel::showDefaultAvatar()
{
    UserImage->setPixmap(QIcon(QStringLiteral(":/pictures/avatar.svg")).pixmap(UserImage->size()));
}

void AccountPanel::loadAvatar(const QString &url)
{
    m_down.AsyncDown(url, QStringLiteral("Pic"));
}

void AccountPanel::showAvatar(const QImage &image)
{
    // A failed download leaves the current picture in place.
    if (image.isNull())
        return;
    UserImage->setPixmap(QPixmap::fromImage(image).scaled(UserImage->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

void AccountPanel::showAccountName(const QString &name, const QString &userId)
{
    UserName->setText(name);
    UserName->setToolTip(QStringLiteral("用户编号:") + userId);
    UserName->setCursor(Qt::ArrowCursor);
    setUserNameLook(kAccountText, 9);
}

void AccountPanel::showPoints(const QString &points)
{
    JiFen->setText(points);
}

void AccountPanel::showEdition(const QString &code)
{
    const std::optional<Edition> edition = editionFor(code);
    // An unknown code leaves the level caption, picture and tip as they were.
    if (!edition)
        return;
    UserLevel->setText(edition->caption);
    if (edition->picture.isEmpty()) {
        LevelImage->hide();
    } else {
        LevelImage->setPixmap(QIcon(edition->picture).pixmap(LevelImage->size()));
        LevelImage->show();
    }
    LevelTips->setVisible(edition->upgradeTip);
    if (edition->upgradeTip)
        LevelTips->movie()->start();
    else
        LevelTips->movie()->stop();
}

void AccountPanel::showBalance(const QString &balance, quint64 request)
{
    // Request numbers come from balanceRequestStarted. An equal number is accepted, a smaller one
    // is dropped. Example: if requests 4 and 5 are out and 5 answers first, the reply to 4 is
    // ignored.
    if (request < m_balanceShown)
        return;
    m_balanceShown = request;
    UserBalance->setText(Money::fromText(balance).toText(2));
}

void AccountPanel::showDiscountTimes(qint16 times)
{
    DisTimes->setText(QStringLiteral("剩%1次").arg(times));
}

void AccountPanel::setUserNameLook(const QColor &color, int pointSize)
{
    m_userNameColor = color;
    // Only the prompt blue look is underlined.
    Controls::setTextLook(UserName, color, pointSize, color == kPromptBlue);
}

void AccountPanel::blinkUserName()
{
    // Alternates between blue 9 pt and red 12 pt. From the logged-in look it goes to blue first.
    if (m_userNameColor == kPromptBlue)
        setUserNameLook(kPromptRed, 12);
    else
        setUserNameLook(kPromptBlue, 9);
}

void AccountPanel::RefreshBalance()
{
    QPointer<AccountPanel> alive(this);
    // The session key and request number are taken before the call, so the reply can be matched to
    // the session that asked.
    const SessionKey session = m_context.session.key();
    const quint64 request = balanceRequestStarted();
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/balance.asp"), kFormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::SpacedUserId));
    // Another login meanwhile: this balance is not the account's on show.
    if (!alive || m_context.session.key() != session)
        return;
    if (isSessionRefused(reply)) {
        // The captured key is reported, not the current one, which the check above has shown to be
        // equal.
        m_context.endedSession.report(session);
        return;
    }
    // A reply without a balance tag changes nothing.
    if (const auto balance = TagValue(reply, QStringLiteral("balance")))
        showBalance(*balance, request);
}

void AccountPanel::onTimerBalance()
{
    // Counts up while BalanceTicks is 10 or less. Starting from 0, the twelfth tick refreshes and
    // resets the count.
    if (BalanceTicks <= 10) {
        ++BalanceTicks;
        return;
    }
    QPointer<AccountPanel> alive(this);
    if (m_context.session.loggedIn())
        RefreshBalance();
    // RefreshBalance may outlive the panel, so the member is written only if the panel still
    // exists.
    if (alive)
        BalanceTicks = 0;
}

void AccountPanel::onUserBalancePressed(Qt::MouseButton button)
{
    // While logged out, both buttons are ignored.
    if (!m_context.session.loggedIn())
        return;
    if (button == Qt::LeftButton) {
        UserBalance->hide();
        NoShow->show();
    } else if (button == Qt::RightButton) {
        RefreshBalance();
    }
}

void AccountPanel::onNoShowClicked()
{
    NoShow->hide();
    UserBalance->show();
    RefreshBalance();
}

void AccountPanel::onSwitchClicked()
{
    // The visible mode is kept only in MJShow's caption. Any other caption counts as points
    // showing.
    const bool pointsShowing = MJShow->text() != BalanceCaption;
    MJShow->setText(pointsShowing ? BalanceCaption : PointsCaption);
    BalanceView->setVisible(pointsShowing);
    JiFen->setVisible(!pointsShowing);
    Pickup->setVisible(!pointsShowing);
}

void AccountPanel::onJiFenClicked()
{
    QPointer<AccountPanel> alive(this);
    // Unlike RefreshBalance, this does not check whether the session changed during the call.
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/user/information.asp")));
    if (!alive)
        return;
    if (const auto points = TagValue(reply, QStringLiteral("point")))
        showPoints(*points);
}

void AccountPanel::onPickupClicked()
{
    QPointer<AccountPanel> alive(this);
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/user/pickjf.asp")));
    // No answer is no outcome to report: the panel shows no transport errors.
    if (!alive || reply.isEmpty())
        return;
    // Success is the literal substring "<status>0</status>". Any other non-empty reply shows its
    // msg tag as a warning.
    if (reply.contains(QLatin1String("<status>0</status>"))) {
        const QString points = TagValue(reply, QStringLiteral("point")).value_or(QString());
        const QString lastTime = TagValue(reply, QStringLiteral("picktime")).value_or(QString());
        MessageBox::show(window(), MessageBox::Information, QStringLiteral("提取成功"),
                         QStringLiteral("恭喜，本次提取") + points + QStringLiteral("个积分！\r\n您上次提取积分时间：")
                             + lastTime
                             + QStringLiteral("\r\n\r\nPS：本系统仅提取3天内的充值返利积分，超过3天将逾期作废！"));
    } else {
        MessageBox::show(window(), MessageBox::Warning, QStringLiteral("提取失败"),
                         TagValue(reply, QStringLiteral("msg")).value_or(QString()));
    }
}

void AccountPanel::onDisTimesClicked()
{
    QPointer<AccountPanel> alive(this);
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/user/information.asp")));
    if (!alive)
        return;
    if (const auto discount = TagValue(reply, QStringLiteral("discount"))) {
        // A missing or non-numeric discount keeps the previous DiscountTimes, which is still shown
        // below.
        if (const auto times = toInt16(*discount))
            m_context.session.DiscountTimes = *times;
    }
    showDiscountTimes(m_context.session.DiscountTimes);
    // Submit is only ever enabled here. A count of zero leaves the submit state unchanged.
    if (m_context.session.DiscountTimes > 0)
        m_context.rechargeFrames->enableSubmit();
}

/*
 * Logs the agent in and then fills the session and the account panel through a chain of requests,
 * each waiting for its reply. Login wraps runLogin in the m_running flag, so only one login runs
 * at a time. Any wait, for a reply or a message box, can end with this object destroyed, which the
 * QPointer checks catch before members are touched. An empty login reply with automatic login on
 * starts TimerNetWork, whose ticks call Login again with the stored name and hash; any reply stops
 * it.
 */
#include "account/SessionLogin.h"

#include "BuildConfig.h"
#include "account/AccountPanel.h"
#include "account/LoginHost.h"
#include "account/LoginRules.h"
#include "account/MachineIdentity.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

// An absent tag reads as empty, so a reply without <status> counts as a refusal with an empty
// message.
QString tag(const QString &reply, const char *name)
{
    return TagValue(reply, QLatin1String(name)).value_or(QString());
}

// Leaves target as it was when the tag is absent, so a partial reply keeps earlier session values.
void readInto(const QString &reply, const char *name, QString &target)
{
    if (const auto value = TagValue(reply, QLatin1String(name)))
        target = *value;
}

void readInto(const QString &reply, const char *name, qint16 &target)
{
    if (const auto value = TagValue(reply, QLatin1String(name))) {
        if (const auto number = toInt16(*value))
            target = *number;
    }
}

// Digits run together with no separator: version 2.1.5 gives "215", and 2.10.5 gives "2105".
QString clientVersionDigits()
{
    return QString::number(BuildConfig::VersionMajor) + QString::number(BuildConfig::VersionMinor)
        + QString::number(BuildConfig::VersionRevision);
}
} // namespace

SessionLogin::SessionLogin(AppContext &context, LoginHost &host, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_host(host)
{
    TimerNetWork = new QTimer(this);
    TimerNetWork->setObjectName(QStringLiteral("TimerNetWork"));
    TimerNetWork->setInterval(10000);
    connect(TimerNetWork, &QTimer::timeout, this, &SessionLogin::onTimerNetWork);
}

QString SessionLogin::Login(const QString &loginName, const QString &passwordHash)
{
    // Any call while a login runs, from the watchdog or elsewhere, returns "" without asking the
    // service.
    if (m_running)
        return QString();
    QPointer<SessionLogin> alive(this);
    setRunning(true);
    const QString result = runLogin(loginName, passwordHash);
    // Skips the flag when this object was destroyed during the login, since m_running no longer
    // exists.
    if (alive)
        setRunning(false);
    return result;
}

void SessionLogin::setRunning(bool running)
{
    m_running = running;
    emit runningChanged(running);
}

QString SessionLogin::runLogin(const QString &loginName, const QString &passwordHash)
{
    QPointer<SessionLogin> alive(this);
    // The login name is URL-encoded; the hash, hexadecimal digits, goes in as it is.
    const QString reply = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/user/login.asp")) + QLatin1String("?loginname=")
                                  + UrlEncode(loginName) + QLatin1String("&password=") + passwordHash
                                  + QLatin1String("&ver=") + clientVersionDigits());
    if (!alive)
        return NetworkFailure;
    if (reply.isEmpty()) {
        // Only the exact text "1" starts the watchdog here; a reply of any kind stops it below.
        if (m_context.settings.ReadIni(QLatin1String(IniKey::AutoLogin)) == QLatin1String("1"))
            TimerNetWork->start();
        return NetworkFailure;
    }
    // A refusal also stops retries, so wrong credentials are not sent again every ten seconds.
    TimerNetWork->stop();
    if (tag(reply, "status") != QLatin1String("0"))
        return tag(reply, "msg");

    Session &session = m_context.session;
    // A reply without userid leaves the id unchanged and the remembered password kept.
    const QString previousAccount = session.SessionUserId;
    readInto(reply, "userid", session.SessionUserId);
    readInto(reply, "token", session.SessionToken);
    // A remembered transaction password belongs to the account that entered it.
    if (session.SessionUserId != previousAccount)
        session.forgetPayPass();

    // An unparsable systime skips the check; a clock more than six hours off only warns.
    if (const auto serviceTime = LoginRules::parseServiceTime(tag(reply, "systime"))) {
        if (LoginRules::clockOffBeyondSixHours(*serviceTime, Clock::now())) {
            MessageBox::warning(m_host.mainWindow(),
                                QStringLiteral("本机时间与服务器时间相差6小时以上,请及时调整避免软件出错!"));
            // The login itself has succeeded, so a destruction during the warning still returns
            // "0".
            if (!alive)
                return QStringLiteral("0");
        }
    }

    // Account information comes first: it stores the bind states and discount count that
    // remindToBind and showDiscountTimes read below.
    showAccountInformation(loginName);
    if (!alive)
        return QStringLiteral("0");
    showBalance();
    if (!alive)
        return QStringLiteral("0");

    AccountPanel &panel = m_host.accountPanel();
    m_host.enableRechargeFrames();
    panel.showDiscountTimes(session.DiscountTimes);
    if (m_context.arguments().isEmpty())
        m_host.showMainWindow();
    m_context.orderList->LoadOrderList(QString(), QString());
    if (!alive)
        return QStringLiteral("0");

    // Reads the bind states stored above and the panel's balance label.
    remindToBind();
    if (!alive)
        return QStringLiteral("0");
    showNoticeOfToday();
    return QStringLiteral("0");
}

// Account information: bindings, edition, counters, avatar, name and points.
void SessionLogin::showAccountInformation(const QString &typedName)
{
    QPointer<SessionLogin> alive(this);
    Session &session = m_context.session;
    // The hardware address is computed afresh for each request; it is empty when the machine
    // offers neither source.
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/information.asp"), kFormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::LoginForm)
                                       + QLatin1String(" & MAC = ") + HardwareAddress(*m_context.machine));
    if (!alive)
        return;
    // Missing tags leave the session's earlier values in place.
    readInto(reply, "mac", session.HardBindState);
    readInto(reply, "ukey", session.VardoBindState);
    readInto(reply, "userlevel", session.AccountLevel);
    readInto(reply, "qcount", session.QueryCount);
    readInto(reply, "discount", session.DiscountTimes);

    // A reply without the tag (no answer, an error page) keeps the avatar shown.
    AccountPanel &panel = m_host.accountPanel();
    // A picture URL starting with "http" is loaded; any other value shows the default avatar.
    if (const auto picture = TagValue(reply, QStringLiteral("userpic"))) {
        if (picture->startsWith(QLatin1String("http")))
            panel.loadAvatar(*picture);
        else
            panel.showDefaultAvatar();
    }

    // Without the service's name (an error page) the name as typed stands in:
    // the label must stop offering the login either way.
    const auto serviceName = TagValue(reply, QStringLiteral("loginname"));
    panel.showAccountName(serviceName ? LoginRules::shownLoginName(typedName, *serviceName) : typedName,
                          session.SessionUserId);
    if (const auto points = TagValue(reply, QStringLiteral("point")))
        panel.showPoints(*points);
    m_context.rechargeFrames->resetNumberFields();
    panel.showEdition(session.AccountLevel);
}

void SessionLogin::showBalance()
{
    QPointer<SessionLogin> alive(this);
    // The number from balanceRequestStarted travels with the reply back to the panel, matching the
    // answer to this request.
    const quint64 request = m_host.accountPanel().balanceRequestStarted();
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/balance.asp"), kFormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::LoginForm));
    if (!alive)
        return;
    if (const auto balance = TagValue(reply, QStringLiteral("balance")))
        m_host.accountPanel().showBalance(*balance, request);
}

// An account holding real money and bound to neither this machine nor a USB
// key is at risk; the agent may silence the reminder for good.
void SessionLogin::remindToBind()
{
    const Session &session = m_context.session;
    // A balance that is not a number is not at or above any amount.
    const Money balance = Money::fromText(m_host.accountPanel().UserBalance->text());
    // Asks only at 300 yuan or more, both bind states exactly "0" and NoSafeInfo not "1"; 299.99,
    // or a bind state left empty, skips it.
    if (!(balance >= Money::fromYuan(300)) || session.HardBindState != QLatin1String("0")
        || session.VardoBindState != QLatin1String("0")
        || m_context.settings.ReadIni(QLatin1String(IniKey::NoSafeInfo)) == QLatin1String("1"))
        return;

    const MessageBox::Answer answer = MessageBox::show(
        m_host.mainWindow(), MessageBox::Question, QStringLiteral("提示"),
        QStringLiteral("您尚未绑定本机硬件地址或Vardo，存在重大安全风险！\r\n\r\n"
                       "为了保障您的资金安全，是否需要立即绑定？\r\n\r\n"
                       "如确认自行承担资金风险，点击“取消”后不再提示该信息！"),
        MessageBox::YesNoCancel);
    // Yes opens the security settings; Cancel silences the reminder for good; No asks again at the
    // next login.
    if (answer == MessageBox::Yes)
        m_context.windows->showSecuritySettings();
    else if (answer == MessageBox::Cancel)
        m_context.settings.WriteIni(QLatin1String(IniKey::NoSafeInfo), QStringLiteral("1"));
}

void SessionLogin::showNoticeOfToday()
{
    QPointer<SessionLogin> alive(this);
    // Plain HTTP to the portal host, asking for one notice per page.
    const QString reply = HttpGet(QLatin1String("http://") + m_context.api.PortalHost()
                                  + QLatin1String("/page/common/noticelist.asp?sysid=2&pagesize=1"));
    if (!alive)
        return;
    const auto added = LoginRules::parseServiceTime(tag(reply, "addtime"));
    // A notice added on any other day, or without a readable addtime, shows nothing.
    if (!added || added->date() != Clock::today())
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("FormLogin") && widget->isVisible())
            widget->hide();
    }
    m_context.windows->showNotice();
}

void SessionLogin::onTimerNetWork()
{
    // A login still running is already the retry; stacking another on each
    // tick would nest logins for as long as the service stalls.
    if (m_running)
        return;
    // Both stored values and the AutoLogin flag are required; otherwise the tick passes and the
    // timer keeps running until a reply stops it.
    const QString loginName = m_context.settings.ReadIni(QLatin1String(IniKey::LoginName));
    const QString passwordHash = m_context.settings.ReadIni(QLatin1String(IniKey::PassWord));
    if (m_context.settings.ReadIniFlag(QLatin1String(IniKey::AutoLogin)) && !loginName.isEmpty()
        && !passwordHash.isEmpty())
        Login(loginName, passwordHash);
}

/*
 * Handles the service's replies to submitted orders, one at a time. HandleSubmitReply queues each
 * reply and drains the queue unless a drain is already under way. handle maps the reply's status
 * onto the order list, the balance and the windows. After every modal box or blocking post, the
 * code checks again that this object still exists and the session has not changed before touching
 * anything else.
 */
#include "recharge/SubmitReplies.h"

#include "core/AppContext.h"
#include "core/Money.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/MessageBox.h"

#include <QPointer>

namespace {
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

// A tag the reply lacks gives "".
QString tag(const QString &reply, const char *name)
{
    return TagValue(reply, QLatin1String(name)).value_or(QString());
}
} // namespace

SubmitReplies::SubmitReplies(AppContext &context, QWidget *owner)
    : m_context(context)
    , m_owner(owner)
{
}

void SubmitReplies::HandleSubmitReply(const QString &httpRet, const QString &Sign, const SentOrder &order)
{
    // The second argument is kept as the reply's order number. A reply that arrives while a
    // message box runs its own event loop is only queued here; the outer loop picks it up.
    m_waiting.append({httpRet, Sign, order});
    if (m_handling)
        return;
    QPointer<SubmitReplies> alive(this);
    m_handling = true;
    while (!m_waiting.isEmpty()) {
        handle(m_waiting.takeFirst());
        // The client may be closing while a message box was open.
        if (!alive)
            return;
    }
    m_handling = false;
    emit idle();
}

bool SubmitReplies::isAnswer(const QString &reply)
{
    bool isNumber = false;
    // A missing, empty or non-integer status fails the parse, so the reply is not an answer.
    TagValue(reply, QStringLiteral("status")).value_or(QString()).trimmed().toInt(&isNumber);
    return isNumber;
}

bool SubmitReplies::stillSession(const SentOrder &order) const
{
    return order.session == m_context.session.key();
}

void SubmitReplies::handle(const Reply &answer)
{
    // Another login has begun since: nothing of this reply is the new session's.
    if (!stillSession(answer.order))
        return;
    QPointer<SubmitReplies> alive(this);
    const auto carryOn = [&] { return alive && stillSession(answer.order); };
    const QString &reply = answer.text;
    // toInt gives 0 for an unreadable status. isAnswer is tested first so that such a reply is
    // never taken as status 0.
    const int status = tag(reply, "status").trimmed().toInt();

    if (!isAnswer(reply)) {
        // No answer, or none that can be read: the order may or may not have
        // been placed. The row stays for the poll to settle.
        MessageBox::warning(m_owner, UnansweredText.arg(answer.order.account));
        if (!carryOn())
            return;
        refreshBalance(m_context.api.identityBody(ServiceApi::IdentityForm::SpacedUserId));
    } else if (status == 0) {
        // The balance is shown with the request stamp taken when the order was sent.
        if (const auto balance = TagValue(reply, QStringLiteral("balance")))
            m_context.balance->showBalance(*balance, answer.order.balanceRequest);
        // A tag the reply lacks leaves its cell as it was.
        m_context.orderList->acceptOrder(answer.orderId, TagValue(reply, QStringLiteral("operator")),
                                         TagValue(reply, QStringLiteral("tranid")));
    } else if (status == 230) {
        // Status 230 refreshes the balance and keeps the row; status 222 asks for phone
        // verification.
        refreshBalance(m_context.api.identityBody(ServiceApi::IdentityForm::CompactUserId));
    } else if (status == 222) {
        askForPhoneVerification();
    } else {
        MessageBox::failure(m_owner, tag(reply, "msg"));
        if (!carryOn())
            return;
        // Any other status removes the row after its message. Status 205 also opens the security
        // settings.
        m_context.orderList->removeOrder(answer.orderId);
        if (status == 205)
            m_context.windows->showSecuritySettings();
    }
    if (!carryOn())
        return;
    // Every branch that gets this far, including the unanswered one, clears the number and brings
    // the next poll forward.
    m_context.rechargeFrames->clearAnsweredNumber(answer.order.account);
    m_context.orderList->pollAtNextTick();
}

void SubmitReplies::refreshBalance(const QString &body)
{
    QPointer<SubmitReplies> alive(this);
    const SessionKey session = m_context.session.key();
    // The stamp is taken before the post, which blocks until the reply arrives; the reply is used
    // only if the object and session are unchanged afterwards.
    const quint64 request = m_context.balance->balanceRequestStarted();
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/balance.asp"), kFormHeader, body);
    if (!alive || m_context.session.key() != session)
        return;
    if (const auto balance = TagValue(reply, QStringLiteral("balance")))
        m_context.balance->showBalance(Money::fromText(*balance).toText(2), request);
}

void SubmitReplies::askForPhoneVerification()
{
    QPointer<SubmitReplies> alive(this);
    const SessionKey session = m_context.session.key();
    const auto carryOn = [&] { return alive && m_context.session.key() == session; };
    const auto answer = MessageBox::show(
        m_owner, MessageBox::Critical, QStringLiteral("安全提示"),
        QStringLiteral("您的手机验证已过期，为确保账号安全，请先进行手机验证后继续操作，点击“是”按扭发送验证码"),
        MessageBox::YesNo);
    if (!carryOn() || answer != MessageBox::Yes)
        return;
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/smscheck.asp"), kFormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::CompactUserId));
    // Only a status of exactly "0", compared untrimmed, counts as the code having been sent.
    if (!carryOn() || tag(reply, "status") != QLatin1String("0"))
        return;
    MessageBox::information(m_owner, QStringLiteral("验证码发送成功"));
    if (carryOn())
        m_context.windows->showVerifyCode();
}

#include "recharge/SubmitReplies.h"

#include "core/AppContext.h"
#include "core/Money.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/MessageBox.h"

#include <QPointer>

namespace {
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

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

void SubmitReplies::HandleSubmitReply(const QString &httpRet, const QString &Sign)
{
    m_waiting.append({httpRet, Sign});
    if (m_handling)
        return;
    QPointer<SubmitReplies> alive(this);
    m_handling = true;
    while (!m_waiting.isEmpty()) {
        const auto [reply, orderId] = m_waiting.takeFirst();
        handle(reply, orderId);
        // The client may be closing while a message box was open.
        if (!alive)
            return;
    }
    m_handling = false;
    emit idle();
}

void SubmitReplies::handle(const QString &reply, const QString &orderId)
{
    QPointer<SubmitReplies> alive(this);
    auto &hooks = m_context.hooks;
    const auto statusText = TagValue(reply, QStringLiteral("status"));
    bool isNumber = false;
    const int status = statusText ? statusText->trimmed().toInt(&isNumber) : 0;

    if (!isNumber) {
        refreshBalance(m_context.api.identityBody(ServiceApi::IdentityForm::SpacedUserId));
    } else if (status == 0) {
        if (const auto balance = TagValue(reply, QStringLiteral("balance")); balance && hooks.showBalance)
            hooks.showBalance(*balance);
        if (hooks.acceptOrder)
            hooks.acceptOrder(orderId, tag(reply, "operator"), tag(reply, "tranid"));
    } else if (status == 230) {
        refreshBalance(m_context.api.identityBody(ServiceApi::IdentityForm::CompactUserId));
    } else if (status == 222) {
        askForPhoneVerification();
    } else {
        MessageBox::failure(m_owner, tag(reply, "msg"));
        if (!alive)
            return;
        if (hooks.removeOrder)
            hooks.removeOrder(orderId);
        if (status == 205)
            AppContext::call(hooks.showSecuritySettings);
    }
    if (!alive)
        return;
    AppContext::call(hooks.resetNumberFields);
    AppContext::call(hooks.pollAtNextTick);
}

void SubmitReplies::refreshBalance(const QString &body)
{
    QPointer<SubmitReplies> alive(this);
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/balance.asp"), kFormHeader, body);
    if (!alive)
        return;
    if (const auto balance = TagValue(reply, QStringLiteral("balance")); balance && m_context.hooks.showBalance)
        m_context.hooks.showBalance(Money::fromText(*balance).toText(2));
}

void SubmitReplies::askForPhoneVerification()
{
    QPointer<SubmitReplies> alive(this);
    const auto answer = MessageBox::show(
        m_owner, MessageBox::Critical, QStringLiteral("安全提示"),
        QStringLiteral("您的手机验证已过期，为确保账号安全，请先进行手机验证后继续操作，点击“是”按扭发送验证码"),
        MessageBox::YesNo);
    if (!alive || answer != MessageBox::Yes)
        return;
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/user/smscheck.asp"), kFormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::CompactUserId));
    if (!alive || tag(reply, "status") != QLatin1String("0"))
        return;
    MessageBox::information(m_owner, QStringLiteral("验证码发送成功"));
    if (alive)
        AppContext::call(m_context.hooks.showVerifyCode);
}

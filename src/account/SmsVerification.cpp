/*
 * Wraps the service's SMS check: GET variants build the session URL, POST variants send the
 * compact identity form, and each waits for its reply. GET replies count as success when they
 * contain "<status>0</status>" anywhere, POST replies when the status tag reads exactly "0";
 * resultOf then keeps only the field that side needs.
 */
#include "account/SmsVerification.h"

#include "core/ServiceApi.h"
#include "net/Http.h"
#include "net/Reply.h"

#include <QRegularExpression>

namespace {
const QString kPath = QStringLiteral("/api/user/smscheck.asp");

QString tag(const QString &reply, const char *name)
{
    return TagValue(reply, QLatin1String(name)).value_or(QString());
}

// The mobile only on success, the message only on failure; an empty reply gives ok false and
// message "".
SmsVerification::Result resultOf(const QString &reply, bool ok)
{
    return {ok, ok ? tag(reply, "mobile") : QString(), ok ? QString() : tag(reply, "msg")};
}
} // namespace

SmsVerification::SmsVerification(const ServiceApi &api)
    : m_api(api)
{
}

QString SmsVerification::url() const
{
    return m_api.sessionUrl(kPath);
}

SmsVerification::Result SmsVerification::requestCode() const
{
    const QString reply = HttpGet(url());
    return resultOf(reply, reply.contains(QLatin1String("<status>0</status>")));
}

SmsVerification::Result SmsVerification::checkCode(const QString &code) const
{
    const QString reply = HttpGet(url() + QLatin1String("&vcode=") + UrlEncode(code));
    return resultOf(reply, reply.contains(QLatin1String("<status>0</status>")));
}

QString SmsVerification::post(const QString &body) const
{
    return HttpPost(m_api.ApiHost(), kPath, QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
                    m_api.identityBody(ServiceApi::IdentityForm::CompactUserId) + body);
}

SmsVerification::Result SmsVerification::requestCodeByPost() const
{
    const QString reply = post(QString());
    return resultOf(reply, TagValue(reply, QStringLiteral("status")) == QLatin1String("0"));
}

SmsVerification::Result SmsVerification::checkCodeByPost(const QString &code) const
{
    // sendtype=1 is sent only with the posted check.
    const QString reply = post(QLatin1String("&sendtype=1&vcode=") + UrlEncode(code));
    return resultOf(reply, TagValue(reply, QStringLiteral("status")) == QLatin1String("0"));
}

bool SmsVerification::isCode(const QString &text)
{
    // Built once; the anchors reject any extra character, e.g. "1234567" or " 12345".
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(text).hasMatch();
}

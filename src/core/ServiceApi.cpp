/*
 * Builds the service's request URLs and identity bodies from the settings and the current session.
 * Each host comes from the settings when set, else from the build's defaults. The API host is
 * fixed at construction and changes only through chooseApiHost. Every session URL appends the
 * session's user id and token as query parameters to an http URL on that host.
 */
#include "core/ServiceApi.h"

#include "BuildConfig.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QRandomGenerator>

ServiceApi::ServiceApi(const Settings &settings, const Session &session)
    : m_settings(settings)
    , m_session(session)
    , m_apiHost(PrimaryApiHost())
{
}

// An empty or unset setting falls back to the built-in host.
QString ServiceApi::hostSetting(const char *key, const char *fallback) const
{
    const QString configured = m_settings.ReadIni(QLatin1String(key));
    return configured.isEmpty() ? QString::fromLatin1(fallback) : configured;
}

QString ServiceApi::PrimaryApiHost() const
{
    return hostSetting(IniKey::PrimaryApiHost, BuildConfig::PrimaryApiHost);
}

QString ServiceApi::BackupApiHost() const
{
    return hostSetting(IniKey::BackupApiHost, BuildConfig::BackupApiHost);
}

QString ServiceApi::PortalHost() const
{
    return hostSetting(IniKey::PortalHost, BuildConfig::PortalHost);
}

QString ServiceApi::AuxApiHost() const
{
    return hostSetting(IniKey::AuxApiHost, BuildConfig::AuxApiHost);
}

void ServiceApi::chooseApiHost(int server)
{
    // 1 picks the backup host; any other value picks the primary host.
    m_apiHost = server == 1 ? BackupApiHost() : PrimaryApiHost();
}

QString ServiceApi::apiUrl(const QString &path) const
{
    return QLatin1String("http://") + m_apiHost + path;
}

QString ServiceApi::sessionUrl(const QString &path) const
{
    // path must carry no query of its own, since '?' is added here. The id and token are appended
    // as they stand.
    return apiUrl(path) + QLatin1String("?userid=") + m_session.SessionUserId
        + QLatin1String("&token=") + m_session.SessionToken;
}

QString ServiceApi::identityBody(IdentityForm form) const
{
    const QString &id = m_session.SessionUserId;
    const QString &token = m_session.SessionToken;
    // The forms differ only in the spacing and case of the names. LowerCase leaves the switch and
    // takes the final return.
    switch (form) {
    case IdentityForm::LoginForm:
        return QLatin1String("UserId = ") + id + QLatin1String(" & Token = ") + token;
    case IdentityForm::SpacedUserId:
        return QLatin1String("UserId = ") + id + QLatin1String("&token=") + token;
    case IdentityForm::CompactUserId:
        return QLatin1String("UserId=") + id + QLatin1String("&token=") + token;
    case IdentityForm::LowerCase:
        break;
    }
    return QLatin1String("userid=") + id + QLatin1String("&token=") + token;
}

QString ServiceApi::PortalJumpUrl(const QString &jumpLink) const
{
    QString url = sessionUrl(QStringLiteral("/api/user/gotxz.asp"));
    // jumplink is added only when it is given.
    if (!jumpLink.isEmpty())
        url += QLatin1String("&jumplink=") + jumpLink;
    return url;
}

QString ServiceApi::WebQuickLoginUrl(const QString &page) const
{
    return sessionUrl(QStringLiteral("/page/Quicklogin/")) + QLatin1String("&url=") + page;
}

QString ServiceApi::WebQuickLoginHomeUrl() const
{
    // A random number in [0, 1) written as a single-precision value would be.
    const double random = QRandomGenerator::global()->generateDouble();
    // Seven significant digits: 0.123456789 is written as "0.1234568".
    return sessionUrl(QStringLiteral("/page/Quicklogin/")) + QLatin1String("&ts=")
        + QString::number(random, 'g', 7);
}

#pragma once

#include <QString>

class Settings;
struct Session;

// Where the service lives and how its addresses and identity forms are written.
class ServiceApi
{
public:
    // The four identity forms that POST bodies begin with; each endpoint expects its own bytes.
    enum class IdentityForm {
        LoginForm,      // "UserId = id & Token = token"
        SpacedUserId,   // "UserId = id&token=token"
        CompactUserId,  // "UserId=id&token=token"
        LowerCase,      // "userid=id&token=token"
    };

    ServiceApi(const Settings &settings, const Session &session);

    // The config.ini key of the same name when set, else the compiled-in host.
    QString PrimaryApiHost() const;
    QString BackupApiHost() const;
    QString PortalHost() const;
    QString AuxApiHost() const;

    QString ApiHost() const { return m_apiHost; }
    void setApiHost(const QString &host) { m_apiHost = host; }
    // Server setting 1 selects the backup host, anything else the primary.
    void chooseApiHost(int server);

    // "http://" + ApiHost + path.
    QString apiUrl(const QString &path) const;
    // apiUrl(path) + "?userid=" + id + "&token=" + token; callers append "&name=value".
    QString sessionUrl(const QString &path) const;
    QString identityBody(IdentityForm form) const;

    // Signed-in web addresses opened in the browser.
    QString PortalJumpUrl(const QString &jumpLink = QString()) const;
    QString WebQuickLoginUrl(const QString &page) const;
    // The plain web version, with a random "&ts=" so that no cached page is reused.
    QString WebQuickLoginHomeUrl() const;

private:
    QString hostSetting(const char *key, const char *fallback) const;

    const Settings &m_settings;
    const Session &m_session;
    QString m_apiHost;
};

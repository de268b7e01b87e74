#pragma once

#include <QObject>
#include <QString>

class AppContext;
class LoginHost;
class QTimer;

// Opens the session: Login asks the service, and on success fills the
// session, the account panel and the main window. The network watchdog
// TimerNetWork retries an automatic login while the service cannot be reached.
class SessionLogin : public QObject
{
    Q_OBJECT

public:
    SessionLogin(AppContext &context, LoginHost &host, QObject *parent);

    static inline const QString NetworkFailure = QStringLiteral("网络故障,无法登录!");

    // "0" on success, the service's message when it refuses, NetworkFailure
    // when no reply came. passwordHash is the MD5 short form of the password.
    QString Login(const QString &loginName, const QString &passwordHash);

    QTimer *TimerNetWork;

public slots:
    void onTimerNetWork();

private:
    void showAccountInformation(const QString &typedName);
    void showBalance();
    void remindToBind();
    void showNoticeOfToday();

    AppContext &m_context;
    LoginHost &m_host;
    // Logins whose request is on its way (a login can start while another waits).
    int m_loginsWaiting = 0;
};

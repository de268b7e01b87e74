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
    // One login at a time, however it was started: while one runs (it waits
    // for the service and may show messages), another call does nothing and
    // returns "".
    QString Login(const QString &loginName, const QString &passwordHash);
    bool isRunning() const { return m_running; }

    QTimer *TimerNetWork;

signals:
    void runningChanged(bool running);

public slots:
    void onTimerNetWork();

private:
    QString runLogin(const QString &loginName, const QString &passwordHash);
    void setRunning(bool running);
    void showAccountInformation(const QString &typedName);
    void showBalance();
    void remindToBind();
    void showNoticeOfToday();

    AppContext &m_context;
    LoginHost &m_host;
    bool m_running = false;
};

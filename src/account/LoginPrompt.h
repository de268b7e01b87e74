#pragma once

#include <QObject>

class AppContext;
class LoginHost;
class QTimer;
class SessionLogin;

// The log-in prompt of features that need a session: the account name blinks
// eight times, then the login dialog opens.
class LoginPrompt : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlinkTicks = 8;

    LoginPrompt(AppContext &context, SessionLogin &login, LoginHost &host, QObject *parent);

    QTimer *TimerLogin;

    void start();
    // Opens the login dialog; one already open is brought to the front instead.
    void openLogin(bool modal);

public slots:
    void onTimerLogin();

private:
    AppContext &m_context;
    SessionLogin &m_login;
    LoginHost &m_host;
    int m_ticks = 0;
};

/*
 * Drives the log-in prompt. A 300 ms timer blinks the account name through the panel, and after
 * BlinkTicks ticks it stops, clears dialogs that could cover the login and opens the login dialog
 * modally, or raises one that is already open.
 */
#include "account/LoginPrompt.h"

#include "account/AccountPanel.h"
#include "account/FormLogin.h"
#include "account/LoginHost.h"
#include "core/UnloadForms.h"
#include "ui/NestedLoops.h"

#include <QApplication>
#include <QTimer>

LoginPrompt::LoginPrompt(AppContext &context, SessionLogin &login, LoginHost &host, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_login(login)
    , m_host(host)
{
    TimerLogin = new QTimer(this);
    TimerLogin->setObjectName(QStringLiteral("TimerLogin"));
    TimerLogin->setInterval(300);
    connect(TimerLogin, &QTimer::timeout, this, &LoginPrompt::onTimerLogin);
}

void LoginPrompt::start()
{
    TimerLogin->start();
}

void LoginPrompt::onTimerLogin()
{
    m_host.accountPanel().blinkUserName();
    // Eight ticks of 300 ms give about 2.4 seconds of blinking. The counter is reset before the
    // dialog opens, so a later start blinks the full count again.
    if (++m_ticks < BlinkTicks)
        return;
    TimerLogin->stop();
    m_ticks = 0;
    // The dialogs that could hide the login dialog make way for it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("FormNotice") || widget->objectName() == QLatin1String("FormConfig"))
            unloadForm(widget);
    }
    openLogin(true);
}

void LoginPrompt::openLogin(bool modal)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A dialog that is already being unloaded is passed over, since it is about to close, and
        // a new one is made instead.
        if (widget->objectName() == QLatin1String("FormLogin") && !isUnloading(widget)) {
            widget->show();
            widget->raise();
            widget->activateWindow();
            return;
        }
    }
    auto *dialog = new FormLogin(m_context, m_login, m_host);
    if (modal)
        NestedLoops::exec(dialog);
    else
        dialog->show();
}

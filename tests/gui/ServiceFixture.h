#pragma once

// A tovalu-service for one test, and reading what the client sent it.

#include "GuiFixture.h"
#include "LoggedSecret.h"
#include "ServiceProcess.h"

#include "account/FormLogin.h"
#include "account/LoginPrompt.h"
#include "account/SessionLogin.h"
#include "account/AccountPanel.h"
#include "app/FormMain.h"
#include "net/NetworkAccess.h"
#include "orders/OrderList.h"
#include "recharge/RechargePanel.h"
#include "ui/MessageBox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>

struct SentRequest
{
    QString method;
    QString path;
    QString query;
    QByteArray body;
};

inline QList<SentRequest> sentTo(ServiceProcess &service, const QString &path)
{
    QList<SentRequest> sent;
    for (const QJsonValue &entry : service.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value(QStringLiteral("path")).toString() != path)
            continue;
        sent.append({request.value(QStringLiteral("method")).toString(), path,
                     request.value(QStringLiteral("query")).toString(),
                     QByteArray::fromBase64(request.value(QStringLiteral("body_base64")).toString().toLatin1())});
    }
    return sent;
}

inline QByteArray setAccount(ServiceProcess &service, const QString &loginName, const QString &assignments)
{
    return service.admin(QStringLiteral("accounts/flags?loginname=%1&%2").arg(loginName, assignments));
}

// Stops a service at the end of a test; idle keep-alive connections of the
// client would otherwise hold it up as it stops.
inline void stopService(std::unique_ptr<ServiceProcess> &service)
{
    NetworkAccess::manager()->clearConnectionCache();
    service.reset();
}

// The roles as the main window and its parts play them, while it exists: a
// test's stand-in derives from this and overrides the calls it counts.
struct MainWindowRoles : WindowOpener, OrderListUpdates, AccountBalance, RechargeFrames
{
    void showSecuritySettings() override { if (main) main->showSecuritySettings(); }
    void showNotice() override { if (main) main->showNotice(); }
    void showLevelUp() override { if (main) main->showLevelUp(); }
    void startLoginPrompt() override { if (main) main->startLoginPrompt(); }
    void showOrderSearch() override { if (main) main->showOrderSearch(); }
    void showOfflineHosting() override { if (main) main->showOfflineHosting(); }
    void showLoginDialog() override { if (main) main->showLoginDialog(); }
    void showPhoneBook(const QString &number) override { if (main) main->showPhoneBook(number); }
    void showVerifyCode() override { if (main) main->showVerifyCode(); }
    void printReceipt(const OrderRecord &order) override { if (main) main->printReceipt(order); }

    void LoadOrderList(const QString &number, const QString &date) override
    {
        if (main)
            main->orderList()->LoadOrderList(number, date);
    }
    void addSubmittedOrder(const OrderRecord &order) override { if (main) main->orderList()->addSubmittedOrder(order); }
    void acceptOrder(const QString &orderId, const std::optional<QString> &operatorText,
                     const std::optional<QString> &tranId) override
    {
        if (main)
            main->orderList()->acceptOrder(orderId, operatorText, tranId);
    }
    void removeOrder(const QString &orderId) override { if (main) main->orderList()->removeOrder(orderId); }
    void pollAtNextTick() override { if (main) main->orderList()->pollAtNextTick(); }
    bool awaitsOutcome(const QString &orderId) const override
    {
        return main && main->orderList()->awaitsOutcome(orderId);
    }

    QString balanceText() const override { return main ? main->accountPanel().balanceText() : QString(); }
    QString accountName() const override { return main ? main->accountPanel().accountName() : QString(); }
    quint64 balanceRequestStarted() override { return main ? main->accountPanel().balanceRequestStarted() : 0; }
    void showBalance(const QString &balance, quint64 request) override
    {
        if (main)
            main->accountPanel().showBalance(balance, request);
    }
    void bringBalanceRefreshForward() override { if (main) main->accountPanel().bringBalanceRefreshForward(); }

    void resetNumberFields() override { if (main) main->recharge().resetNumberFields(); }
    void clearAnsweredNumber(const QString &account) override
    {
        if (main)
            main->recharge().clearAnsweredNumber(account);
    }
    void enableSubmit() override { if (main) main->recharge().enableSubmit(); }
    void reorder(const OrderRecord &order) override { if (main) main->recharge().reorder(order); }
    void putPhoneNumber(const QString &number) override { if (main) main->recharge().putPhoneNumber(number); }
    void followSettings() override { if (main) main->recharge().followSettings(); }

    QPointer<FormMain> main;
};

// A main window on a client folder that talks to the test's service; the
// security settings and the notice window are counted instead of opened.
struct Client : MainWindowRoles
{
    explicit Client(ServiceProcess &service, const QStringList &arguments = {})
        : folder(arguments)
        , service(service)
    {
        folder.setHosts(service.host());
        folder.context.windows.provide(*this);
    }
    ~Client() override { folder.context.windows.withdraw(*this); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    void showSecuritySettings() override { ++securitySettingsShown; }
    void showNotice() override { ++noticesShown; }

    FormMain &open()
    {
        main = new FormMain(folder.context);
        folder.context.windows.provide(*this);
        main->load();
        return *main;
    }

    // The login dialog as the tray's "切换帐号" opens it: not modal.
    FormLogin &loginDialog()
    {
        main->loginPrompt()->openLogin(false);
        return *static_cast<FormLogin *>(openForm(QStringLiteral("FormLogin")));
    }

    // The main window with the account logged in and its security reminder
    // silenced; the service's request log and the message boxes start empty.
    FormMain &openLoggedIn(const QString &loginName = QStringLiteral("demo"))
    {
        folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
        FormMain &window = open();
        if (window.login()->Login(loginName, DemoPasswordHash) != QLatin1String("0"))
            qFatal("login of %s failed", qPrintable(loginName));
        service.clearRequests();
        MessageBox::clearRecords();
        return window;
    }

    Session &session() { return folder.context.session; }

    ClientFolder folder;
    ServiceProcess &service;
    int securitySettingsShown = 0;
    int noticesShown = 0;
};


#pragma once

// A tovalu-service for one test, and reading what the client sent it.

#include "GuiFixture.h"
#include "LoggedSecret.h"
#include "ServiceProcess.h"

#include "account/FormLogin.h"
#include "account/LoginPrompt.h"
#include "account/SessionLogin.h"
#include "app/FormMain.h"
#include "net/NetworkAccess.h"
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

// A main window on a client folder that talks to the test's service; the
// entry points into later windows are counted.
struct Client
{
    explicit Client(ServiceProcess &service, const QStringList &arguments = {})
        : folder(arguments)
        , service(service)
    {
        folder.setHosts(service.host());
        countEntryPoints();
    }

    // The counters stand in for the windows the main window would open.
    void countEntryPoints()
    {
        auto &hooks = folder.context.hooks;
        hooks.showSecuritySettings = [this] { ++securitySettingsShown; };
        hooks.showNotice = [this] { ++noticesShown; };
    }

    FormMain &open()
    {
        main = new FormMain(folder.context);
        countEntryPoints();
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
    QPointer<FormMain> main;
    int securitySettingsShown = 0;
    int noticesShown = 0;
};


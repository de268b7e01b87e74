#pragma once

#include "core/AccountBalance.h"
#include "core/EndedSession.h"
#include "core/OrderListUpdates.h"
#include "core/RechargeFrames.h"
#include "core/Role.h"
#include "core/ServiceApi.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/WindowOpener.h"

#include <QString>
#include <QStringList>

#include <memory>

class Autostart;
class DefaultPrinter;
class MachineSources;
class NotificationArea;
class Prereq;
class ProtocolHandlers;
class Shell;
class SingleInstance;
class SkinEngine;
class SoundPlayer;
class SystemLocale;
class UsbKey;

// What every window of the client shares: the settings, the session, the
// service addresses, the platform services (each replaceable by tests) and
// the few roles by which one subsystem reaches another.
class AppContext
{
public:
    // appFolder: where config.ini, pb.db and the "Skin" folder live (the
    // executable's folder, or the per-user data folder when that one cannot
    // be written: see clientDataFolder); arguments: the command line after
    // the program name.
    AppContext(const QString &appFolder, const QStringList &arguments);
    ~AppContext();

    QString appFolder() const { return m_appFolder; }
    QString skinFolder() const;
    const QStringList &arguments() const { return m_arguments; }
    // Started by the autostart entry: the single argument "/start".
    bool startedHidden() const;

    // Opens an http or https page, nothing else: the default browser unless
    // force is 1 or the desktop fails, then the fallback browser (IEForce).
    void OpenUrl(const QString &url, int force);

    Settings settings;
    Session session;
    ServiceApi api;

    std::unique_ptr<Shell> shell;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<SystemLocale> locale;
    std::unique_ptr<SkinEngine> skin;
    std::unique_ptr<Prereq> prereq;
    std::unique_ptr<MachineSources> machine;
    std::unique_ptr<UsbKey> usbKey;
    std::unique_ptr<NotificationArea> notificationArea;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<ProtocolHandlers> protocolHandlers;
    std::unique_ptr<DefaultPrinter> printer;

    // The parts one window plays for the others (see Role): each is reached
    // here and provided by its owner while that exists.
    Role<WindowOpener> windows;
    Role<OrderListUpdates> orderList;
    Role<AccountBalance> balance;
    Role<RechargeFrames> rechargeFrames;
    Role<UpdateCheck> updateCheck;

    // Asks once per session to log in again when the service has ended it.
    EndedSession endedSession{session, windows};

private:
    QString m_appFolder;
    QStringList m_arguments;
};

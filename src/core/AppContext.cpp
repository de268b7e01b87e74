/*
 * Builds the shared context: settings read from config.ini in the app folder, the service API over
 * those settings and the session, and the system implementation of each platform service. It also
 * answers where the skins live and whether the start was hidden, and it opens web pages.
 */
#include "core/AppContext.h"

#include "core/WebAddress.h"

#include "platform/Autostart.h"
#include "platform/DefaultPrinter.h"
#include "platform/MachineSources.h"
#include "platform/NotificationArea.h"
#include "platform/Prereq.h"
#include "platform/ProtocolHandlers.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SkinEngine.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemLocale.h"
#include "platform/UsbKey.h"

#include <QDir>
#include <QUrl>

AppContext::AppContext(const QString &appFolder, const QStringList &arguments)
    : settings(QDir(appFolder).filePath(QStringLiteral("config.ini")))
    , api(settings, session)
    , shell(std::make_unique<DesktopShell>())
    , sound(std::make_unique<MediaSoundPlayer>())
    , singleInstance(std::make_unique<LockFileInstance>(appFolder))
    , locale(std::make_unique<HostLocale>())
    , skin(std::make_unique<StyleSheetSkin>())
    , prereq(std::make_unique<RuntimePrereq>())
    , machine(std::make_unique<SystemMachineSources>())
    , usbKey(std::make_unique<UsbKeyLibrary>())
    , notificationArea(std::make_unique<SystemNotificationArea>())
    , autostart(std::make_unique<SystemAutostart>())
    , protocolHandlers(std::make_unique<SystemProtocolHandlers>())
    , printer(std::make_unique<SystemDefaultPrinter>())
    , m_appFolder(appFolder)
    , m_arguments(arguments)
{
}

AppContext::~AppContext() = default;

QString AppContext::skinFolder() const
{
    return QDir(m_appFolder).filePath(QStringLiteral("Skin"));
}

bool AppContext::startedHidden() const
{
    // Only the exact single argument counts: "/start" together with any other argument, or written
    // in another case, starts shown.
    return m_arguments == QStringList{QStringLiteral("/start")};
}

void AppContext::OpenUrl(const QString &url, int force)
{
    // Addresses come from the service over plain HTTP, and the shell runs
    // whatever it is given (a program, a file, another protocol's handler).
    if (!isWebAddress(url))
        return;
    // A force of 1 skips the desktop; any other value tries the desktop first and falls back only
    // when shell->open reports failure.
    if (force != 1 && shell->open(url))
        return;
    shell->start(fallbackBrowser(), {url});
}

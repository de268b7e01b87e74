#include "platform/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool DesktopShell::open(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

void DesktopShell::start(const QString &program, const QStringList &arguments)
{
    QProcess::startDetached(program, arguments);
}

QString fallbackBrowser()
{
    // Debian's alternatives name the preferred browser x-www-browser; a desktop
    // without it still opens web addresses through xdg-open.
    static const QString browser = QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty()
        ? QStringLiteral("xdg-open")
        : QStringLiteral("x-www-browser");
    return browser;
}

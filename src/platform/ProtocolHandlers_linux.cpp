/*
 * Asks xdg-mime for the default handler of an address scheme and returns its trimmed answer, or an
 * empty string on any failure.
 */
#include "platform/ProtocolHandlers.h"

#include <QProcess>
#include <QRegularExpression>

QString SystemProtocolHandlers::handler(const QString &scheme) const
{
    // Only names of the URL-scheme form pass, such as "tencent" or "web+x"; anything else returns
    // empty without running a process.
    static const QRegularExpression schemeName(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    if (!schemeName.match(scheme).hasMatch())
        return {};
    // The program is run with its arguments, never through a shell.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QLatin1String("x-scheme-handler/") + scheme.toLower()});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

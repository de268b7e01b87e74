#include "platform/ProtocolHandlers.h"

#include <QSettings>

QString SystemProtocolHandlers::handler(const QString &scheme) const
{
    if (scheme.isEmpty() || scheme.contains(QLatin1Char('\\')))
        return {};
    // A registered scheme's key names its program in the value "URL Protocol".
    const QSettings key(QLatin1String("HKEY_CLASSES_ROOT\\") + scheme, QSettings::NativeFormat);
    QString program = key.value(QStringLiteral("URL Protocol")).toString();
    const qsizetype nul = program.indexOf(QChar(u'\0'));
    if (nul >= 0)
        program.truncate(nul);
    return program.trimmed();
}

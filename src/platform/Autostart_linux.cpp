#include "platform/Autostart.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// One argument of a desktop entry's Exec key: quoted when it holds a character
// the launcher would otherwise split or expand, with '"', '`', '$' and '\'
// escaped inside the quotes; '%' is doubled, as field codes begin with it.
QString execArgument(QString argument)
{
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted;
    for (const QChar c : std::as_const(argument)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The entry file is read with string escapes first, so each backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

SystemAutostart::SystemAutostart(const QString &executablePath)
    : m_executablePath(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath)
{
}

QString SystemAutostart::name() const
{
    return QFileInfo(m_executablePath).completeBaseName();
}

QString SystemAutostart::entryPath() const
{
    // GenericConfigLocation honours XDG_CONFIG_HOME and falls back to ~/.config.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/%1.desktop").arg(name()));
}

QString SystemAutostart::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 /start\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name(), execArgument(m_executablePath));
}

bool SystemAutostart::add()
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Replaced as a whole, so a session starting meanwhile never reads half an entry.
    const QByteArray bytes = entryText().toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void SystemAutostart::remove()
{
    QFile::remove(entryPath());
}

#include "platform/SoundLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SoundLibrary::path()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tovalu-sound.dll");
#else
    const QString name = QStringLiteral("tovalu-sound.so");
#endif
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    const QString beside = executableFolder.filePath(name);
    const QString installed = QDir::cleanPath(executableFolder.filePath(QStringLiteral("../lib/tovalu/") + name));
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

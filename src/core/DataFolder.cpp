#include "core/DataFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

bool isWritableFolder(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tovalu-write-probe-XXXXXX")));
    return probe.open();
}

QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tovalu"));
}

QString clientDataFolder(const QString &executableFolder, const QString &userFolder)
{
    if (isWritableFolder(executableFolder))
        return executableFolder;
    // Created on first start; should that fail too, the executable's folder
    // is still where the client looks, so a prepared config.ini is read.
    if (!QDir().mkpath(userFolder))
        return executableFolder;
    return userFolder;
}

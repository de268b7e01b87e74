#include "core/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// The folder's real path: links resolved, so /bin/tovalu on a system whose
// /bin links to /usr/bin counts as installed.
QString realPath(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

bool isSystemFolder(const QString &folder, const QStringList &systemFolders)
{
    const QString path = realPath(folder);
    for (const QString &root : systemFolders) {
        if (isInside(path, realPath(root)))
            return true;
    }
    return false;
}

QStringList systemProgramFolders()
{
    // /usr holds /usr/local too: a program installed there by hand is as
    // shared as a package's.
    return {QStringLiteral("/usr"), QStringLiteral("/opt")};
}

bool isWritableFolder(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tovalu-write-probe-XXXXXX")));
    return probe.open();
}

bool isOwnFolder(const QString &folder, const QStringList &systemFolders)
{
    // The system folders first, so no probe file is ever made in them.
    return !isSystemFolder(folder, systemFolders) && isWritableFolder(folder);
}

QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tovalu"));
}

QString clientDataFolder(const QString &executableFolder, const QString &userFolder,
                         const QStringList &systemFolders)
{
    if (isOwnFolder(executableFolder, systemFolders))
        return executableFolder;
    // Created on first start; should that fail too, the executable's folder
    // is still where the client looks, so a prepared config.ini is read.
    if (!QDir().mkpath(userFolder))
        return executableFolder;
    adoptSettings(executableFolder, userFolder);
    return userFolder;
}

void adoptSettings(const QString &executableFolder, const QString &userFolder)
{
    const QString own = QDir(userFolder).filePath(SettingsFileName);
    const QString prepared = QDir(executableFolder).filePath(SettingsFileName);
    if (QFileInfo::exists(own) || !QFileInfo::exists(prepared))
        return;
    // The copy is the agent's own from now on, whatever the original's mode.
    if (QFile::copy(prepared, own))
        QFile::setPermissions(own, QFile::permissions(own) | QFile::ReadOwner | QFile::WriteOwner);
}

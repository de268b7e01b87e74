#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

// A folder in which this process cannot create files, as an installed
// program's system folder is for an agent. Inside temp (an existing folder).
// Mode bits do not bind an administrator, so when they are ignored the folder
// is one beneath a plain file, which nobody can create files in.
inline QString readOnlyFolder(const QString &temp)
{
    const QString folder = QDir(temp).filePath(QStringLiteral("read-only"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    if (!probe.open())
        return folder;
    QFile plain(QDir(temp).filePath(QStringLiteral("plain-file")));
    plain.open(QIODevice::WriteOnly);
    return plain.fileName() + QStringLiteral("/bin");
}

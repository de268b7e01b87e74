/*
 * Fills the skin folder from the built-in resources and names its first file.
 */
#include "app/SkinFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// Hidden and system files count too, so a folder holding only such a file is not filled, and that
// file can be the one firstFile returns.
constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::System;
}

void SkinFolder::install(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return;
    if (!dir.entryList(kFiles).isEmpty())
        return;
    for (int id = FirstSkin; id <= LastSkin; ++id) {
        const QString name = QStringLiteral("%1.she").arg(id);
        QFile resource(QStringLiteral(":/skins/") + name);
        QSaveFile file(dir.filePath(name));
        // A skin that cannot be written is skipped; the next one is tried.
        if (resource.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly)) {
            file.write(resource.readAll());
            // QSaveFile writes beside the target and only commit() puts the file in place, so a
            // failed write leaves no partial skin.
            file.commit();
        }
    }
}

QString SkinFolder::firstFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(kFiles, QDir::Unsorted);
    return files.isEmpty() ? QString() : files.first();
}

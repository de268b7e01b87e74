/*
 * Gives Chinese type names for the file dialogs' type column.
 */
#include "ui/FileTypeNames.h"

#include <QFileInfo>

QString FileTypeNames::type(const QFileInfo &info) const
{
    // A root is also a directory, so it is tested first.
    if (info.isRoot())
        return QStringLiteral("驱动器");
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

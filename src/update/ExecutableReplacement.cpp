#include "update/ExecutableReplacement.h"

#include <QFile>
#include <QSaveFile>

namespace ExecutableReplacement {

QString backupPath(const QString &executablePath)
{
    const QString exe = QStringLiteral(".exe");
    QString stem = executablePath;
    if (stem.endsWith(exe, Qt::CaseInsensitive))
        stem.chop(exe.size());
    return stem + QStringLiteral(".bak");
}

bool replace(const QString &executablePath, const QByteArray &bytes)
{
    // Until commit() the new bytes live in a temporary file beside the
    // executable; an early return discards it. Unbuffered, so a full disk
    // shows in write(): a buffered write that fails later, in commit(), can
    // still be committed as a cut-off file.
    QSaveFile next(executablePath);
    if (!next.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || next.write(bytes) != bytes.size()
        || !next.setPermissions(QFile::permissions(executablePath)))
        return false;

    const QString backup = backupPath(executablePath);
    if (QFile::exists(backup) && !QFile::remove(backup))
        return false;
    if (!QFile::rename(executablePath, backup))
        return false;
    if (!next.commit()) {
        QFile::rename(backup, executablePath);
        return false;
    }
    return true;
}

} // namespace ExecutableReplacement

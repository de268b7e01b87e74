#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {
QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}
} // namespace

LockFileInstance::LockFileInstance(const QString &installationFolder)
{
    const QByteArray folder = QDir(installationFolder).canonicalPath().toUtf8();
    const QByteArray key = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    m_lockPath = QDir(runtimeFolder()).filePath(QStringLiteral("tovalu-%1.lock").arg(QString::fromLatin1(key)));
}

LockFileInstance::~LockFileInstance() = default;

bool LockFileInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose process has gone counts as stale, however long the
    // running client has held it.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

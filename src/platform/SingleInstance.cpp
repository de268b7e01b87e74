#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>

LockFileInstance::LockFileInstance(const QString &clientFolder)
    : m_lockPath(QDir(clientFolder).filePath(QStringLiteral("tovalu.lock")))
{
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

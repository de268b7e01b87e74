#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second copy of the client from running. Tests replace it.
class SingleInstance
{
public:
    virtual ~SingleInstance() = default;
    // True when this is the only running instance; it then stays registered
    // until the object is destroyed.
    virtual bool acquire() = 0;
};

// A lock file in the client's own folder (where its config.ini is), so that
// two installations can run side by side but one installation only once,
// whatever environment each start has. A lock left behind by a crashed client
// is taken over.
class LockFileInstance final : public SingleInstance
{
public:
    explicit LockFileInstance(const QString &clientFolder);
    ~LockFileInstance() override;

    bool acquire() override;
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};

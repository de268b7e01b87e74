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

// A lock file in the user's runtime folder, one per installation folder, so
// that two installations can run side by side but one installation only once.
// A lock left behind by a crashed client is taken over.
class LockFileInstance final : public SingleInstance
{
public:
    explicit LockFileInstance(const QString &installationFolder);
    ~LockFileInstance() override;

    bool acquire() override;
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};

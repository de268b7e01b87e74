#pragma once

#include <QString>
#include <QStringList>

// Opening addresses and starting programs the way the desktop does it.
// Tests replace it with a recorder.
class Shell
{
public:
    virtual ~Shell() = default;

    // Opens a document or web address with the desktop's default handler;
    // false when the desktop reports a failure.
    virtual bool open(const QString &url) = 0;
    // Starts a program detached, with the given arguments; its result is not awaited.
    virtual void start(const QString &program, const QStringList &arguments) = 0;
};

// The desktop of this machine.
class DesktopShell final : public Shell
{
public:
    bool open(const QString &url) override;
    void start(const QString &program, const QStringList &arguments) override;
};

// The browser started by name when a page must not go to the default handler
// (forced, or the default handler failed): Internet Explorer on Windows, the
// system's preferred browser elsewhere.
QString fallbackBrowser();

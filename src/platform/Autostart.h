#pragma once

#include <QString>

// Starting the client with the agent's session, hidden in the notification
// area ("/start"). Tests replace it.
class Autostart
{
public:
    virtual ~Autostart() = default;

    // Registers the client to start at logon; false when the system refused.
    virtual bool add() = 0;
    // Takes the registration away; nothing happens when there is none.
    virtual void remove() = 0;
};

// This machine: an XDG autostart entry on Linux, the current user's Run value
// on Windows. Both are named after the executable without its extension.
class SystemAutostart final : public Autostart
{
public:
    // executablePath: the program to start; the running executable unless given.
    explicit SystemAutostart(const QString &executablePath = QString());

    bool add() override;
    void remove() override;

#ifndef Q_OS_WIN
    // The entry file: <XDG_CONFIG_HOME or ~/.config>/autostart/<name>.desktop.
    QString entryPath() const;
    // The entry's text, whose Exec line starts the executable with "/start".
    QString entryText() const;
#endif

private:
    QString name() const;

    QString m_executablePath;
};

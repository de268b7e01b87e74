#pragma once

#include "net/Down.h"
#include "update/UpdateHost.h"

#include <QPointer>

#include <memory>

class AppContext;
class FormMain;
class Updater;

// The client's start: one instance only, the runtime present, the skins in
// place, the update check, the locale check, then the main window, shown or
// (with "/start") kept in the notification area.
class Startup final : public UpdateHost
{
public:
    explicit Startup(AppContext &context);
    ~Startup() override;

    // The main window, or nullptr when the client must end at once (also when
    // a finished update closed it for a restart during start-up).
    FormMain *run();

    // UpdateHost: an update found at start needs the main window before
    // start-up would create it; it is created then.
    Down &updateDownloader() override;
    void setUpdating(bool busy) override;
    void showUpdateProgress(qint64 received, qint64 total) override;
    void whenOrdersSettled(std::function<void()> install) override;
    void closeAllWindows() override;

private:
    // Created and loaded on first use; nullptr once the windows are closed
    // for a restart, after which nothing is created again.
    FormMain *mainWindow();

    AppContext &m_context;
    QPointer<FormMain> m_main;
    bool m_closedForRestart = false;
    // Serves a download asked for when no main window is left to hold it.
    Down m_idleDownloader;
    // Kept for the whole run: a download it started completes later.
    std::unique_ptr<Updater> m_updater;
};

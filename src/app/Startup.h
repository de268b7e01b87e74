#pragma once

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

    // The main window, or nullptr when the client must end at once.
    FormMain *run();

    // UpdateHost: an update found at start needs the main window before
    // start-up would create it; it is created then.
    Down &updateDownloader() override;
    void setUpdating(bool busy) override;
    void closeAllWindows() override;

private:
    FormMain &mainWindow();

    AppContext &m_context;
    QPointer<FormMain> m_main;
    // Kept for the whole run: a download it started completes later.
    std::unique_ptr<Updater> m_updater;
};

#pragma once

#include <QtGlobal>

#include <functional>

class Down;

// What the self-update needs of the main window.
class UpdateHost
{
public:
    virtual ~UpdateHost() = default;
    // The main window's download control (the main window is created when needed).
    virtual Down &updateDownloader() = 0;
    // Busy: the main window is disabled behind the update notice; otherwise enabled, notice hidden.
    virtual void setUpdating(bool busy) = 0;
    // The notice shows how much of the download has come (total -1: unknown).
    virtual void showUpdateProgress(qint64 received, qint64 total) = 0;
    // Runs install once no order is on its way: a batch still sending its
    // lines, an order whose answer has not come, an answer being handled.
    virtual void whenOrdersSettled(std::function<void()> install) = 0;
    // Closes every window of the client; it then ends.
    virtual void closeAllWindows() = 0;
};

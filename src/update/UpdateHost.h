#pragma once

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
    // Closes every window of the client; it then ends.
    virtual void closeAllWindows() = 0;
};

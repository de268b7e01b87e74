#pragma once

#include "net/Down.h"
#include "update/UpdateHost.h"

#include <QList>

// Stands in for the main window during an update: records what it is asked to do.
class FakeUpdateHost : public UpdateHost
{
public:
    Down &updateDownloader() override { return down; }
    void setUpdating(bool busy) override { updating.append(busy); }
    void closeAllWindows() override { ++closed; }

    Down down;
    QList<bool> updating;
    int closed = 0;
};

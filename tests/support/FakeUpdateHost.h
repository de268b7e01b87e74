#pragma once

#include "net/Down.h"
#include "update/UpdateHost.h"

#include <QList>
#include <QPair>

// Stands in for the main window during an update: records what it is asked to do.
class FakeUpdateHost : public UpdateHost
{
public:
    Down &updateDownloader() override { return down; }
    void setUpdating(bool busy) override { updating.append(busy); }
    void showUpdateProgress(qint64 received, qint64 total) override { progress.append({received, total}); }
    void whenOrdersSettled(std::function<void()> install) override { install(); }
    void closeAllWindows() override { ++closed; }

    Down down;
    QList<bool> updating;
    QList<QPair<qint64, qint64>> progress;
    int closed = 0;
};

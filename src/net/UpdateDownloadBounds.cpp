/*
 * Keeps the download bounds for the whole process and gives each watched reply two timers that
 * abort it: one checks progress once per window, the other ends the whole download. watch copies
 * the bounds when it is called, so a later set affects only replies watched after it.
 */
#include "net/UpdateDownloadBounds.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {
UpdateDownloadBounds::Bounds g_bounds;
} // namespace

namespace UpdateDownloadBounds {

void set(const Bounds &bounds)
{
    g_bounds = bounds;
}

Bounds current()
{
    return g_bounds;
}

void watch(QNetworkReply *reply)
{
    const Bounds bounds = g_bounds;
    struct Progress
    {
        qint64 received = 0;
        qint64 atWindowStart = 0;
    };
    // The progress handler and the window timer share this record.
    auto progress = std::make_shared<Progress>();
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [progress](qint64 received, qint64) { progress->received = received; });

    // Both timers belong to the reply and end with it.
    auto *window = new QTimer(reply);
    window->setInterval(bounds.windowMs);
    QObject::connect(window, &QTimer::timeout, reply, [reply, progress, bounds] {
        const bool tooSlow = progress->received - progress->atWindowStart < bounds.leastBytes;
        progress->atWindowStart = progress->received;
        if (tooSlow)
            reply->abort();
    });
    window->start();
    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    QObject::connect(whole, &QTimer::timeout, reply, &QNetworkReply::abort);
    whole->start(bounds.wholeMs);
}

} // namespace UpdateDownloadBounds

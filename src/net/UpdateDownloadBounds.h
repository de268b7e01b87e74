#pragma once

#include <QtGlobal>

class QNetworkReply;

// How long an update download may take and how slowly it may come. A stall
// is caught by the transfer time-out; a trickle (a byte now and then) is not,
// and would keep the main window disabled without end. So a download that
// brings less than leastBytes in any window of windowMs, or is not done after
// wholeMs, is abandoned and completes as a failed download.
namespace UpdateDownloadBounds {

struct Bounds
{
    int wholeMs = 60 * 60 * 1000;  // an hour
    int windowMs = 60 * 1000;      // a minute ...
    qint64 leastBytes = 120 * 1024; // ... that brings at least 2 KiB a second
};

void set(const Bounds &bounds);
Bounds current();

// Watches reply from now on; the watch ends with the reply.
void watch(QNetworkReply *reply);

} // namespace UpdateDownloadBounds

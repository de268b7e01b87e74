#pragma once

#include <QString>

// The blocking operations of the client. Each runs a nested event loop until
// the reply is complete, so timers, clicks and downloads keep being handled
// while it waits. Every failure of the exchange (no connection, reset,
// time-out, deadline passed, reply over 16 MiB) yields "" without a message;
// the HTTP status is not examined, so an error page comes back as text.

// GET of a complete "http://" address; the reply decoded from GBK.
QString HttpGet(const QString &url, const QString &headers = QString());

// Form POST to host (bare or host:port; port 80 when none) and path. The body
// is sent as its GBK bytes exactly as the caller built it; NUL characters are
// removed from the decoded reply.
QString HttpPost(const QString &host, const QString &path, const QString &headers,
                 const QString &body);

// Percent-encoding of query values over their GBK bytes.
QString UrlEncode(const QString &text);
QString UrlDecode(const QString &text);

namespace Http {
// A transfer that stalls this long is abandoned (30 s unless changed).
void setTransferTimeout(int milliseconds);
int transferTimeout();
// A blocking call still unfinished this long after it started is abandoned,
// however steadily bytes arrive (120 s unless changed).
void setDeadline(int milliseconds);
int deadline();
} // namespace Http

#pragma once

#include <QString>

#include <optional>

// Version numbers of the client and of the service's offers. A version is
// written as its major, minor and revision digits one after the other and read
// as one whole number (1.6.7 is 167, 1.6.10 is 1610); numbers are compared as
// numbers, never as text.
namespace UpdateVersion {

qint64 number(int major, int minor, int revision);
// The version built into this client.
qint64 clientNumber();

// The number as the agent sees it: the last two digits are minor and
// revision, everything before them the major (167 is "1.6.7", 1610 "16.1.0",
// 7 "0.0.7").
QString text(qint64 number);

// The whole part of the service's "verid"; nothing when it is not a number
// (an empty reply, an error page) or too large to be a version.
std::optional<qint64> offeredNumber(const QString &verid);

// "vertime" as "yyyy-mm-dd"; a text that is no date is shown as received.
QString releaseDate(const QString &vertime);

} // namespace UpdateVersion

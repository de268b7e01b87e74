#pragma once

#include <QString>

// What a crash leaves for the agent to send: a short text in the folder
// "CrashReport" of the client's data folder with the client's version, the
// time, the cause and the path of the last request sent (never its query,
// where the account's values travel), and beside it a minidump on Windows or
// a backtrace within the text on Linux. The next start tells the agent where
// it lies.
namespace CrashReport {

// Arms the handler that writes the report when the client crashes.
void install(const QString &dataFolder);

// Remembers the path of the request being sent, for a report.
void noteRequest(const QString &path);

// The folder of a report the agent has not been told about yet, in the
// system's own notation, else "". Each report is told once.
QString takeUntold(const QString &dataFolder);

} // namespace CrashReport

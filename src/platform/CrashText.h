#pragma once

#include <cstddef>

// A crash report's text, formed in a fixed buffer: a crashed process may have
// a broken heap, and on Linux the report is written from a signal handler,
// where only the simplest calls are safe.
class CrashText
{
public:
    void append(const char *text);
    void appendNumber(unsigned long long value, unsigned base = 10, int width = 1);
    // The head of every report: the client's version, the time (UTC) of
    // unixTime, the cause, and the last request's path.
    void appendHead(long long unixTime, const char *cause);

    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    char m_data[2048];
    std::size_t m_size = 0;
};

namespace CrashReport {
// The files of a report, in the data folder.
inline constexpr char FolderName[] = "CrashReport";
inline constexpr char TextName[] = "report.txt";
inline constexpr char DumpName[] = "report.dmp";
// Present once the agent has been told about the report; a crash removes it.
inline constexpr char ToldName[] = "told";
} // namespace CrashReport

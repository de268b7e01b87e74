/*
 * Builds the head of a crash report in CrashText's fixed buffer, using only arithmetic and bounded
 * copies, because a crash handler calls it. noteRequest keeps the request path that the head
 * prints. At start, takeUntold reports a crash once: the text file marks a crash and the told file
 * marks that the agent has seen it. The crash handlers delete the told file when they write a new
 * report.
 */
#include "platform/CrashReport.h"
#include "platform/CrashText.h"

#include "BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {
// The last request's path, read by the crash handler: a plain buffer, never
// the heap.
char lastRequest[256];

// Year, month and day of a count of days since 1970-01-01 (proleptic
// Gregorian calendar), without the C library, which a crash handler may not call.
void civilDate(long long days, long long &year, unsigned &month, unsigned &day)
{
    // Shifts the epoch to 0000-03-01 so that leap days fall at the end of a year. Day 0 gives era
    // 4, day of era 135080, year of era 369, day of year 306 and month from March 10. That yields
    // day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
}
} // namespace

void CrashText::append(const char *text)
{
    // Text past the end of the buffer is dropped, so the report is cut short but never overrun.
    while (*text && m_size < sizeof m_data)
        m_data[m_size++] = *text++;
}

void CrashText::appendNumber(unsigned long long value, unsigned base, int width)
{
    char digits[24];
    int count = 0;
    // Digits are gathered lowest first and then written out in reverse, padded with zeros to
    // width. For example, 7 in base 10 with width 2 gives "07".
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && count < static_cast<int>(sizeof digits));
    for (; count < width; ++count)
        digits[count] = '0';
    while (count > 0 && m_size < sizeof m_data)
        m_data[m_size++] = digits[--count];
}

void CrashText::appendHead(long long unixTime, const char *cause)
{
    long long year;
    unsigned month, day;
    // This is floor division: a time of -1 gives days -1 and seconds 86399, which reads as
    // 1969-12-31 23:59:59.
    const long long days = unixTime >= 0 ? unixTime / 86400 : (unixTime - 86399) / 86400;
    const long long seconds = unixTime - days * 86400;
    civilDate(days, year, month, day);

    append("Tovalu ");
    appendNumber(BuildConfig::VersionMajor);
    append(".");
    appendNumber(BuildConfig::VersionMinor);
    append(".");
    appendNumber(BuildConfig::VersionRevision);
    append(" crash report\ntime: ");
    appendNumber(static_cast<unsigned long long>(year), 10, 4);
    append("-");
    appendNumber(month, 10, 2);
    append("-");
    appendNumber(day, 10, 2);
    append(" ");
    appendNumber(static_cast<unsigned long long>(seconds / 3600), 10, 2);
    append(":");
    appendNumber(static_cast<unsigned long long>(seconds / 60 % 60), 10, 2);
    append(":");
    appendNumber(static_cast<unsigned long long>(seconds % 60), 10, 2);
    append(" UTC\ncause: ");
    append(cause);
    append("\nlast request: ");
    append(lastRequest[0] ? lastRequest : "(none)");
    append("\n");
}

void CrashReport::noteRequest(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    // At most 255 bytes are kept, which leaves room for the terminating NUL.
    qsizetype length = std::min<qsizetype>(utf8.size(), sizeof lastRequest - 1);
    // A path cut short ends on a whole character.
    while (length > 0 && length < utf8.size() && (utf8.at(length) & 0xC0) == 0x80)
        --length;
    std::memcpy(lastRequest, utf8.constData(), static_cast<std::size_t>(length));
    lastRequest[length] = '\0';
}

QString CrashReport::takeUntold(const QString &dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QLatin1String(FolderName)));
    // A report is untold when its text exists and the told mark does not.
    if (!QFileInfo::exists(folder.filePath(QLatin1String(TextName)))
        || QFileInfo::exists(folder.filePath(QLatin1String(ToldName))))
        return {};
    // Where the mark cannot be written the agent is told again next time.
    QFile(folder.filePath(QLatin1String(ToldName))).open(QIODevice::WriteOnly);
    return QDir::toNativeSeparators(folder.path());
}

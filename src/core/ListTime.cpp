#include "core/ListTime.h"

#include <initializer_list>

namespace {

// The service's date-time forms are read by hand: this runs for every row of
// a 2000-order list, where QDateTime::fromString and QLocale's formatting
// cost more than the rest of reading the list.
struct Parts
{
    QDate date;
    QTime time;
};

// Reads up to maxDigits ASCII digits at pos (at least one); -1 when none.
int readNumber(QStringView text, qsizetype &pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool readSeparator(QStringView text, qsizetype &pos, std::initializer_list<char16_t> separators)
{
    if (pos >= text.size())
        return false;
    for (const char16_t separator : separators) {
        if (text[pos] == separator) {
            ++pos;
            return true;
        }
    }
    return false;
}

// "2024-03-05 14:07:00", "2024/3/5 14:07", "2024-03-05": a four-digit year,
// month and day of one or two digits, an optional time with optional seconds.
std::optional<Parts> readParts(QStringView text)
{
    qsizetype pos = 0;
    const int year = readNumber(text, pos, 4);
    if (pos != 4 || !readSeparator(text, pos, {u'-', u'/'}))
        return std::nullopt;
    const int month = readNumber(text, pos, 2);
    if (month < 0 || !readSeparator(text, pos, {u'-', u'/'}))
        return std::nullopt;
    const int day = readNumber(text, pos, 2);
    const QDate date(year, month, day);
    if (day < 0 || !date.isValid())
        return std::nullopt;
    if (pos == text.size())
        return Parts{date, QTime(0, 0)};
    if (!readSeparator(text, pos, {u' ', u'T'}))
        return std::nullopt;
    const int hour = readNumber(text, pos, 2);
    if (hour < 0 || !readSeparator(text, pos, {u':'}))
        return std::nullopt;
    const int minute = readNumber(text, pos, 2);
    int second = 0;
    if (minute >= 0 && readSeparator(text, pos, {u':'}))
        second = readNumber(text, pos, 2);
    const QTime time(hour, minute, second);
    if (minute < 0 || second < 0 || pos != text.size() || !time.isValid())
        return std::nullopt;
    return Parts{date, time};
}

void appendTwoDigits(QString &out, int value)
{
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

// "MM/dd hh:mm", the month and day joined by dateSeparator.
void appendMonthDayTime(QString &out, const Parts &parts, QChar dateSeparator)
{
    appendTwoDigits(out, parts.date.month());
    out += dateSeparator;
    appendTwoDigits(out, parts.date.day());
    out += u' ';
    appendTwoDigits(out, parts.time.hour());
    out += u':';
    appendTwoDigits(out, parts.time.minute());
}

} // namespace

std::optional<QDateTime> ListTime::parse(const QString &text)
{
    const auto parts = readParts(QStringView(text).trimmed());
    if (!parts)
        return std::nullopt;
    return QDateTime(parts->date, parts->time);
}

QString ListTime::monthDayTime(QStringView text)
{
    const auto parts = readParts(text.trimmed());
    if (!parts)
        return text.toString().replace(QLatin1Char('-'), QLatin1Char('/'));
    QString shown;
    shown.reserve(11);
    appendMonthDayTime(shown, *parts, u'/');
    return shown;
}

QString ListTime::monthDayTime(const QDateTime &time)
{
    QString shown;
    shown.reserve(11);
    appendMonthDayTime(shown, {time.date(), time.time()}, u'/');
    return shown;
}

QString ListTime::dateMinutes(const QString &text)
{
    const auto parts = readParts(QStringView(text).trimmed());
    if (!parts)
        return text;
    QString shown = QString::number(parts->date.year()) + u'-';
    appendMonthDayTime(shown, *parts, u'-');
    return shown;
}

/*
 * Applies the order date rules: checkSearchDay clamps a typed search day into the reachable range,
 * and historyFlag places a yearless list time on the calendar to tell whether the order sits in
 * the history store.
 */
#include "orders/OrderDates.h"

#include <QRegularExpression>

namespace OrderDates {

namespace {

int monthNumber(const QDate &date)
{
    return date.year() * 12 + date.month();
}

// Feb 29 is found up to eight years back; any other month and day within one.
constexpr int kYearsToSearch = 8;

} // namespace

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

SearchDay checkSearchDay(const QString &text, const QDate &today)
{
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || day > today)
        return {dayText(today), false};
    // Months are compared, not days: with today 2024-01-15 a day in 2023-10 is three months back
    // and tooOld, while 2023-11-01 is two and kept.
    if (monthNumber(today) - monthNumber(day) > SearchMonths)
        return {dayText(today), true};
    return {dayText(day), false};
}

QString historyFlag(const QString &listTime, const QDate &today)
{
    static const QRegularExpression monthDay(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})(?:\\s|$)"));
    const QRegularExpressionMatch match = monthDay.match(listTime);
    if (!match.hasMatch())
        return QStringLiteral("1");
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    // Tries this year, then up to seven earlier ones; a year is skipped where the day does not
    // exist (02/29 outside leap years) or lies after today. "13/05" never fits and gives "1".
    for (int year = today.year(); year > today.year() - kYearsToSearch; --year) {
        const QDate placed(year, month, day);
        if (placed.isValid() && placed <= today)
            return placed.daysTo(today) > RecentDays ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QStringLiteral("1");
}

} // namespace OrderDates

#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What the date picker shows of one month: the years it offers, the days
// that exist, and the days with orders from the service's count per day.
namespace CalendarMonth {

// The first year with orders; the picker offers it through the current year.
inline constexpr int FirstYear = 2013;
inline constexpr int Days = 31;
// Day labels stand in a grid by day number, seven to a row.
inline constexpr int Columns = 7;

QList<int> years(int currentYear);

// Days of the month, 28 to 31; 31 when year and month make no date.
int daysIn(int year, int month);

// The orders per day of a "/api/order/listcount.asp" reply: each "<order>"
// record's orderdate (1 to 31) and ordercount (above 0). Records with
// anything else are passed over.
QMap<int, int> dayCounts(const QString &reply);

// The tool tip of a day with orders: "3笔".
QString countTip(int count);

} // namespace CalendarMonth

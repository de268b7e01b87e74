#pragma once

#include <QDate>
#include <QString>

// The date rules of the order search and of the requests about one order.
namespace OrderDates {

// How many calendar months back the search reaches.
inline constexpr int SearchMonths = 2;
// Orders older than this many calendar days are in the service's history store.
inline constexpr int RecentDays = 2;

// "yyyy-mm-dd", the way the search frame writes a day.
QString dayText(const QDate &date);

struct SearchDay
{
    QString day;
    // The day was further back than the search reaches; day is today instead.
    bool tooOld = false;
};

// The search day once the date picker has closed: a text that is no date or
// a day after today becomes today, and so does a day more than SearchMonths
// calendar months back (with tooOld set, for the warning).
SearchDay checkSearchDay(const QString &text, const QDate &today);

// "1" when the order whose time column reads `listTime` ("mm/dd hh:nn") is in
// the history store, else "0". The column has no year: the order was placed
// on the latest such month and day not after today, so an order of late
// December seen in early January is last year's. A column that is no date
// gives "1".
QString historyFlag(const QString &listTime, const QDate &today);

} // namespace OrderDates

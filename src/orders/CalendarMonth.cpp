/*
 * Turns the current year, a chosen month and a listcount reply into what the picker shows: the
 * years offered, the month's length and the orders per day.
 */
#include "orders/CalendarMonth.h"

#include "net/Reply.h"

#include <QDate>

namespace CalendarMonth {

QList<int> years(int currentYear)
{
    QList<int> list;
    // qMax keeps FirstYear in the list even when the clock reads an earlier year.
    for (int year = FirstYear; year <= qMax(FirstYear, currentYear); ++year)
        list << year;
    return list;
}

int daysIn(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : Days;
}

QMap<int, int> dayCounts(const QString &reply)
{
    QMap<int, int> counts;
    for (const QStringView record : splitRecordViews(reply, u"<order>")) {
        bool dayRead = false;
        bool countRead = false;
        const int day = TagValue(record, u"orderdate").value_or(QString()).trimmed().toInt(&dayRead);
        const int count = TagValue(record, u"ordercount").value_or(QString()).trimmed().toInt(&countRead);
        // A later record for the same day replaces the earlier count.
        if (dayRead && countRead && day >= 1 && day <= Days && count > 0)
            counts.insert(day, count);
    }
    return counts;
}

QString countTip(int count)
{
    return QString::number(count) + QStringLiteral("笔");
}

} // namespace CalendarMonth

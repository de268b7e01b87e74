/*
 * Builds the order list request for one period and reads its reply into rows: request picks the
 * period and the recent or history path, and readReply decodes the text and cuts the flat field
 * list into one row per record.
 */
#include "orders/OrderListLoad.h"

#include "core/Session.h"
#include "net/Http.h"
#include "net/RecordFields.h"

namespace OrderListLoad {

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Takes "2024-03-05" and also "2024-3-5"; any other text gives an invalid date.
QDate parseDay(const QString &day)
{
    QDate date = QDate::fromString(day.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(day.trimmed(), QStringLiteral("yyyy-M-d"));
    return date;
}

// The record's field for each column of the list, in column order.
constexpr QStringView kColumnFields[OrderListModel::ColumnCount] = {
    u"orderid", u"account", u"operators", u"parvalue", u"ostatus", u"addtime", u"tranid", u"faildesc"};

} // namespace

Request request(const Session &session, const QString &number, const QString &day, const QDate &today)
{
    const bool wholeDefault = day.isEmpty();
    // With day "" and today 2024-03-05 the period runs from 2024-03-04 00:00:00 to 2024-03-05
    // 23:59:59; a given day is both the start and the end day.
    const QString start = (wholeDefault ? dateText(today.addDays(-1)) : day) + QLatin1String(" 00:00:00");
    const QString end = (wholeDefault ? dateText(today) : day) + QLatin1String(" 23:59:59");

    const QDate date = parseDay(day);
    // The default period never uses HistoryPath, since "" parses as no date; a given day three or
    // more days back does.
    const bool history = date.isValid() && date.daysTo(today) >= HistoryDays;

    Request request;
    request.path = QLatin1String(history ? HistoryPath : RecentPath);
    request.body = QLatin1String("userid=") + session.SessionUserId + QLatin1String("&token=") + session.SessionToken
        + QLatin1String("&pagesize=") + QString::number(PageSize) + QLatin1String("&account=") + number + QLatin1String("&starttime=") + UrlEncode(start)
        + QLatin1String("&endtime=") + UrlEncode(end);
    return request;
}

QList<OrderListModel::Row> readReply(const QString &reply)
{
    const QString decoded = UrlDecode(reply);
    // Every field of every record in one pass over the text; each value the
    // row keeps is copied once, into the row.
    const QList<QStringView> fields = recordFields(decoded, u"<order>", kColumnFields, PageSize);
    QList<OrderListModel::Row> rows;
    rows.reserve(fields.size() / OrderListModel::ColumnCount);
    // fields holds ColumnCount views per record back to back; each span covers one record's views
    // and rowFromFields copies them into a Row.
    for (qsizetype record = 0; record < fields.size(); record += OrderListModel::ColumnCount) {
        rows.append(OrderListModel::rowFromFields(
            std::span<const QStringView, OrderListModel::ColumnCount>(fields.constData() + record,
                                                                      OrderListModel::ColumnCount)));
    }
    return rows;
}

} // namespace OrderListLoad

#include "orders/OrderListLoad.h"

#include "core/Session.h"
#include "net/Http.h"
#include "net/Reply.h"

namespace OrderListLoad {

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate parseDay(const QString &day)
{
    QDate date = QDate::fromString(day.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(day.trimmed(), QStringLiteral("yyyy-M-d"));
    return date;
}

QString field(QStringView record, QStringView name)
{
    return TagValue(record, name).value_or(QString());
}

} // namespace

Request request(const Session &session, const QString &number, const QString &day, const QDate &today)
{
    const bool wholeDefault = day.isEmpty();
    const QString start = (wholeDefault ? dateText(today.addDays(-1)) : day) + QLatin1String(" 00:00:00");
    const QString end = (wholeDefault ? dateText(today) : day) + QLatin1String(" 23:59:59");

    const QDate date = parseDay(day);
    const bool history = date.isValid() && date.daysTo(today) >= HistoryDays;

    Request request;
    request.path = QLatin1String(history ? HistoryPath : RecentPath);
    request.body = QLatin1String("userid=") + session.SessionUserId + QLatin1String("&token=") + session.SessionToken
        + QLatin1String("&pagesize=2000&account=") + number + QLatin1String("&starttime=") + UrlEncode(start)
        + QLatin1String("&endtime=") + UrlEncode(end);
    return request;
}

QList<OrderListModel::Row> readReply(const QString &reply)
{
    const QString decoded = UrlDecode(reply);
    const QList<QStringView> records = splitRecordViews(decoded, u"<order>");
    QList<OrderListModel::Row> rows;
    rows.reserve(records.size());
    OrderRecord order;
    for (const QStringView record : records) {
        order.account = field(record, u"account");
        order.operators = field(record, u"operators");
        order.parvalue = field(record, u"parvalue");
        order.ostatus = field(record, u"ostatus");
        order.addtime = field(record, u"addtime");
        order.orderid = field(record, u"orderid");
        order.tranid = field(record, u"tranid");
        order.faildesc = field(record, u"faildesc");
        rows.append(OrderListModel::rowFromRecord(order));
    }
    return rows;
}

} // namespace OrderListLoad

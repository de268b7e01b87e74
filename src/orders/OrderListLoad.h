#pragma once

#include "orders/OrderListModel.h"

#include <QDate>
#include <QList>
#include <QString>

struct Session;

// The request that fetches the orders of one period, and reading its reply.
namespace OrderListLoad {

inline constexpr char RecentPath[] = "/api/order/list.asp";
inline constexpr char HistoryPath[] = "/api/order/listhis.asp";
// Orders this many calendar days old or older are in the history store.
inline constexpr int HistoryDays = 3;
// The orders one list request asks for, and the most a reply is read for.
inline constexpr int PageSize = 2000;

struct Request
{
    QString path;
    QString body;
};

// number: already URL-encoded ("" = all numbers); day: "yyyy-mm-dd", or ""
// for yesterday and today.
Request request(const Session &session, const QString &number, const QString &day, const QDate &today);

// The rows of a list reply in the order the service sent them: the whole
// reply percent-decoded, each "<order>" record read, up to PageSize; the
// header before the first record is not looked at.
QList<OrderListModel::Row> readReply(const QString &reply);

} // namespace OrderListLoad

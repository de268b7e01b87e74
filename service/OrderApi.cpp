/*
 * Serves the order requests: submitting an order, looking up a phone's owner, listing recent and
 * history orders, showing one order, counting a month's orders per day, and editing an order's
 * sale price and remark. Each handler first requires a session, and every query and update is
 * limited to the caller's account_id. submit hands the whole check-and-charge path to the
 * service's OrderBook and only shapes its Answer into Tags, while the other handlers use the
 * database directly. The two list routes share orderList and differ only in the history flag,
 * which chooses the side of recentStoreStart that the period is clipped to.
 */
#include "Api.h"
#include "Call.h"
#include "Catalogue.h"
#include "Router.h"
#include "Service.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

void submit(Call &call, Service &service)
{
    const auto account = requireSession(call, service.db());
    if (!account)
        return;
    const OrderBook::Answer answer = service.orders().submit(*account, call.params());
    Tags tags = Tags::status(answer.status, answer.msg);
    tags.add("orderid", answer.orderid);
    // operator, tranid and balance go out only for an accepted order (0) or one accepted with the
    // 230 notice. Refusals carry just the status, message and echoed orderid.
    if (answer.status == 0 || answer.status == 230)
        tags.add("operator", answer.operators).add("tranid", answer.tranid).add("balance", Wire::money(answer.balance));
    call.reply(tags);
}

// Name and balance of a phone's owner as the carrier reports them; numbers
// ending in 0 report nothing ("-").
void numberInformation(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const QString mobile = call.param("mobile");
    const auto number = Catalogue::lookupNumber(mobile);
    // Landlines have no owner record and are refused like malformed numbers.
    if (!number || number->landline)
        return call.reply(Tags::status(1, QStringLiteral("号码格式不正确")));
    if (account->qcount <= 0)
        return call.reply(Tags::status(1, QStringLiteral("查询次数不足,请先兑换")));
    // Each lookup spends one query credit before replying. The qcount in the reply is the value
    // read for this request less one.
    db.run("UPDATE accounts SET qcount = qcount - 1 WHERE id = ?", account->id);

    static const char *const names[] = {"-", "张**", "李**", "王**", "赵**", "陈**", "刘**", "杨**", "黄**",
                                        "欧阳**(北京某某科技有限公司)"};
    // The last digit picks the name, and the last four digits give the balance. A number ending
    // 5678 gives "黄**" and a balance of 5678 fen, while one ending 0 gives "-" for both.
    const int last = mobile.back().digitValue();
    const QString balance = last == 0 ? QStringLiteral("-") : Wire::money(mobile.right(4).toLongLong() % 20000);
    call.reply(Tags::status(0)
                   .add("qcount", account->qcount - 1)
                   .add("realname", QString::fromUtf8(names[last]))
                   .add("balance", balance));
}

// Orders of the last three calendar days are kept in the recent store
// (list.asp); older ones in the history store (listhis.asp).
QDateTime recentStoreStart()
{
    // Midnight two days back: today and the two days before it make up the recent store. On day D,
    // for example, the recent store starts at day D-2 at 00:00.
    return QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0));
}

void orderList(Call &call, Database &db, bool history)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const auto period = call.period(1);
    if (!period)
        return call.reply(Tags::status(1, QStringLiteral("时间格式不正确")));
    const int pagesize = call.pageSize(2000, 2000);
    QDateTime from = period->first;
    QDateTime to = period->second;
    // History ends one second before the recent store starts, and the recent list starts at that
    // moment, so the two lists never share an order.
    if (history)
        to = qMin(to, recentStoreStart().addSecs(-1));
    else
        from = qMax(from, recentStoreStart());

    // An empty account parameter matches every number through the "? = ''" test.
    const QString number = call.param("account").trimmed();
    Database::Query q = db.query(
        "SELECT account, operators, parvalue, ostatus, addtime, orderid, tranid, faildesc FROM orders"
        " WHERE account_id = ? AND addtime BETWEEN ? AND ? AND (? = '' OR account = ?)"
        " ORDER BY addtime DESC, id DESC LIMIT ?",
        account->id, Wire::dateTime(from), Wire::dateTime(to), number, number, pagesize);
    // The client URL-decodes the whole list before reading it, so values travel encoded.
    Tags tags = Tags::status(0);
    // count is the number of rows sent, so it is never above pagesize.
    int count = 0;
    while (q.next()) {
        ++count;
        tags.open("order")
            .addEncoded("account", q.text(0))
            .addEncoded("operators", q.text(1))
            .addEncoded("parvalue", q.text(2))
            .addEncoded("ostatus", q.text(3))
            .addEncoded("addtime", q.text(4))
            .addEncoded("orderid", q.text(5))
            .addEncoded("tranid", q.text(6))
            .addEncoded("faildesc", q.text(7))
            .close("order");
    }
    call.reply(tags.add("count", count));
}

void checkOrder(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    // A non-zero pollStatus refuses every lookup, with that value as the reply status.
    if (account->pollStatus != 0)
        return call.reply(Tags::status(account->pollStatus, QStringLiteral("订单查询过于频繁,请稍后再试")));
    const QString orderid = call.param("orderid");
    const QString tranid = call.param("tranid");
    // Both stores are searched; the history flag of the request is only a hint.
    Database::Query q = db.query(
        "SELECT orderid, tranid, account, operators, parvalue, ostatus, addtime, faildesc, inprice, seprice,"
        " fstatus, rcvtime, source, remark FROM orders WHERE account_id = ? AND orderid = ? AND (? = '' OR tranid = ?)",
        account->id, orderid, tranid, tranid);
    // An empty orderid is refused before any row is read. An empty tranid matches any tranid.
    if (orderid.isEmpty() || !q.next())
        return call.reply(Tags::status(1, QStringLiteral("订单不存在")));
    Tags tags = Tags::status(0);
    tags.add("orderid", q.text(0))
        .add("tranid", q.text(1))
        .add("account", q.text(2))
        .add("operators", q.text(3))
        .add("parvalue", q.text(4))
        .add("ostatus", q.text(5))
        .add("addtime", q.text(6))
        .add("faildesc", q.text(7))
        .add("inprice", Wire::money(q.integer(8)))
        .add("seprice", q.text(9))
        .add("fstatus", q.text(10))
        .add("rcvtime", q.text(11))
        .add("source", q.text(12))
        .add("remark", q.text(13));
    call.reply(tags);
}

void countByDay(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    static const QRegularExpression monthShape = Wire::wholeValue("(\\d{4})-(\\d{1,2})");
    const QRegularExpressionMatch match = monthShape.match(call.param("showmonth").trimmed());
    // A failed match leaves capture 2 empty and month 0, so the range test below also catches it.
    const int month = match.captured(2).toInt();
    if (!match.hasMatch() || month < 1 || month > 12)
        return call.reply(Tags::status(1, QStringLiteral("月份格式不正确")));
    // The month is zero-padded so that "YYYY-3" becomes "YYYY-03". The query relies on addtime
    // beginning with YYYY-MM-DD and reads characters 9 and 10 as the day.
    const QString prefix = QStringLiteral("%1-%2").arg(match.captured(1)).arg(month, 2, 10, QLatin1Char('0'));
    Database::Query q = db.query("SELECT CAST(substr(addtime, 9, 2) AS INTEGER), COUNT(*) FROM orders"
                                 " WHERE account_id = ? AND substr(addtime, 1, 7) = ? GROUP BY 1 ORDER BY 1",
                                 account->id, prefix);
    Tags tags = Tags::status(0);
    while (q.next())
        tags.open("order").add("orderdate", q.integer(0)).add("ordercount", q.integer(1)).close("order");
    call.reply(tags);
}

void changeSellPrice(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const auto price = Wire::parseMoney(call.param("seprice"));
    if (!price)
        return call.reply(Tags::status(1, QStringLiteral("销售价格格式不正确")));
    // run returns the number of changed rows, and 0 means no order with that id belongs to this
    // account. The price is stored re-formatted through Wire::money.
    if (db.run("UPDATE orders SET seprice = ? WHERE account_id = ? AND orderid = ?", Wire::money(*price), account->id,
               call.param("orderid")) == 0)
        return call.reply(Tags::status(1, QStringLiteral("订单不存在")));
    call.reply(Tags::status(0, QStringLiteral("修改成功")));
}

constexpr int RemarkMaxChars = 10;

void changeRemark(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const QString remark = call.param("remark").trimmed();
    // The limit counts UTF-16 units of the trimmed remark, so ten Chinese characters fit.
    if (remark.size() > RemarkMaxChars)
        return call.reply(Tags::status(1, QStringLiteral("备注不能超过%1个字符").arg(RemarkMaxChars)));
    if (db.run("UPDATE orders SET remark = ? WHERE account_id = ? AND orderid = ?", remark, account->id,
               call.param("orderid")) == 0)
        return call.reply(Tags::status(1, QStringLiteral("订单不存在")));
    call.reply(Tags::status(0, QStringLiteral("修改成功")));
}

} // namespace

void addOrderApi(Router &router, Service &service)
{
    Database &db = service.db();
    // submit and the two list routes use lambdas. submit needs the whole service for its
    // OrderBook, and the list routes pass the history flag.
    router.add(QStringLiteral("/api/order/submit.asp"), Router::Get, [&service](Call &call) { submit(call, service); });
    router.add(QStringLiteral("/api/order/mbcheck.asp"), Router::Get, withDatabase(db, numberInformation));
    router.add(QStringLiteral("/api/order/list.asp"), Router::GetOrPost,
               [&db](Call &call) { orderList(call, db, false); });
    router.add(QStringLiteral("/api/order/listhis.asp"), Router::GetOrPost,
               [&db](Call &call) { orderList(call, db, true); });
    router.add(QStringLiteral("/api/order/check.asp"), Router::GetOrPost, withDatabase(db, checkOrder));
    router.add(QStringLiteral("/api/order/listcount.asp"), Router::Get, withDatabase(db, countByDay));
    router.add(QStringLiteral("/api/order/seprice.asp"), Router::Get, withDatabase(db, changeSellPrice));
    router.add(QStringLiteral("/api/order/remark.asp"), Router::Get, withDatabase(db, changeRemark));
}

/*
 * Serves the hosting monitor requests: an account's hosting state with its bound shops, the hosted
 * order records in a period, and starting or stopping hosting. Each handler first requires a
 * session and replies with a Tags status. OptionKeys names the five hosting switches in the order
 * used by account->options and by the option columns written when hosting starts. The start/stop
 * route needs the service itself for its transaction-password throttle, so it captures the service
 * by reference instead of going through withDatabase.
 */
#include "Api.h"
#include "Call.h"
#include "Service.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Index i here is also index i of account->options and of options[] in startOrStop. Reordering one
// of the three breaks the other two.
const char *const OptionKeys[5] = {"norepeat", "noloss", "onlysix", "autoclose", "autorate"};

void hostingState(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    Tags tags = Tags::status(0);
    tags.open("infolist");
    // Shops are listed in id order inside infolist, before the account's own fields.
    Database::Query shops = db.query("SELECT bindaccount, openid FROM shops WHERE account_id = ? ORDER BY id",
                                     account->id);
    while (shops.next())
        tags.open("info").add("bindaccount", shops.text(0)).add("openid", shops.text(1)).close("info");
    tags.close("infolist")
        .add("mainkey", account->mainkey)
        .add("ostatus", account->hosting ? 1 : 0)
        .add("tbname", account->tbname)
        .add("lasttime", account->lasttime);
    for (int i = 0; i < 5; ++i)
        tags.add(OptionKeys[i], account->options[i]);
    call.reply(tags);
}

void hostingRecords(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const auto period = call.period(6);
    if (!period)
        return call.reply(Tags::status(1, QStringLiteral("时间格式不正确")));
    const int pagesize = call.pageSize(100, 100);
    // Rows come newest paytime first, at most pagesize of them.
    Database::Query q = db.query("SELECT tid, buyer, paytime, dealtime, orderflag, orderdesc FROM hosting_records"
                                 " WHERE account_id = ? AND paytime BETWEEN ? AND ? ORDER BY paytime DESC LIMIT ?",
                                 account->id, Wire::dateTime(period->first), Wire::dateTime(period->second), pagesize);
    // The client URL-decodes this reply before reading it, so values travel encoded.
    Tags tags = Tags::status(0);
    while (q.next()) {
        tags.open("order")
            .addEncoded("tid", q.text(0))
            .addEncoded("buyer", q.text(1))
            .addEncoded("paytime", q.text(2))
            .addEncoded("dealtime", q.text(3))
            .addEncoded("orderflag", q.text(4))
            .addEncoded("orderdesc", q.text(5))
            .close("order");
    }
    call.reply(tags);
}

void startOrStop(Call &call, Service &service)
{
    Database &db = service.db();
    FailureThrottle &payPasswords = service.payPasswords();
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const QString switchTo = call.param("switch");
    if (switchTo != QLatin1String("0") && switchTo != QLatin1String("1"))
        return call.reply(Tags::status(1, QStringLiteral("参数错误")));
    // The throttle's verdict decides what happens next. Only Right goes on; Locked answers with
    // the text from payPasswordLocked.
    switch (payPasswords.check(account->id, call.param("paypass") == account->paypass, Wire::nowMs())) {
    case FailureThrottle::Verdict::Right: break;
    case FailureThrottle::Verdict::Wrong: return call.reply(Tags::status(1, QStringLiteral("交易密码错误")));
    case FailureThrottle::Verdict::Locked: return call.reply(Tags::status(1, payPasswordLocked(payPasswords)));
    }
    // The keyword must be 2 to 10 characters with no comma, dot, bar, slash, exclamation mark,
    // parenthesis, hyphen, underscore or whitespace. For example "手机充值" passes and "a,b" fails.
    static const QRegularExpression keyword = Wire::wholeValue("[^,.|/!()\\-_\\s]{2,10}");
    const QString mainkey = call.param("mainkey");
    if (!keyword.match(mainkey).hasMatch())
        return call.reply(Tags::status(1, QStringLiteral("监控关键字必须为2-10位字符且不能有特殊字符")));
    // All five options are checked even when stopping, because validation comes before the switch
    // is acted on. The same holds for the keyword above.
    int options[5];
    for (int i = 0; i < 5; ++i) {
        const QString value = call.param(OptionKeys[i]);
        if (value != QLatin1String("0") && value != QLatin1String("1"))
            return call.reply(Tags::status(1, QStringLiteral("参数错误")));
        options[i] = value.toInt();
    }
    const QString now = Wire::dateTime(QDateTime::currentDateTime());

    if (switchTo == QLatin1String("0")) {
        if (!account->hosting)
            return call.reply(Tags::status(1, QStringLiteral("当前未托管")));
        db.run("UPDATE accounts SET hosting = 0, lasttime = ? WHERE id = ?", now, account->id);
        return call.reply(Tags::status(0, QStringLiteral("托管已停止")));
    }

    const QString openid = call.param("openid");
    QString shopName;
    {
        Database::Query shop = db.query("SELECT bindaccount FROM shops WHERE account_id = ? AND openid = ?",
                                        account->id, openid);
        if (!shop.next())
            return call.reply(Tags::status(1, QStringLiteral("店铺不存在或未绑定")));
        shopName = shop.text(0);
    }
    // Moving hosting to a shop other than the one already hosted needs SMS verification. Status
    // 222 asks the client for it.
    if (!account->hostedOpenid.isEmpty() && account->hostedOpenid != openid && !account->smsVerified())
        return call.reply(Tags::status(222, QStringLiteral("本次操作有更换托管店铺行为,需短信验证")));
    // One statement switches hosting on and stores the shop, keyword and five options together.
    db.run("UPDATE accounts SET hosting = 1, hosted_openid = ?, tbname = ?, lasttime = ?, mainkey = ?,"
           " norepeat = ?, noloss = ?, onlysix = ?, autoclose = ?, autorate = ? WHERE id = ?",
           openid, shopName, now, mainkey, options[0], options[1], options[2], options[3], options[4], account->id);
    call.reply(Tags::status(0, QStringLiteral("托管已启动")));
}

} // namespace

void addMonitorApi(Router &router, Service &service)
{
    Database &db = service.db();
    router.add(QStringLiteral("/api/monitor/third.asp"), Router::GetOrPost, withDatabase(db, hostingState));
    router.add(QStringLiteral("/api/monitor/offlist.asp"), Router::GetOrPost, withDatabase(db, hostingRecords));
    router.add(QStringLiteral("/api/monitor/runoff.asp"), Router::Get, 
               [&service](Call &call) { startOrStop(call, service); });
}

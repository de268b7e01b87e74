/*
 * Drives order submission end to end against a service process that each test function starts for
 * itself. submitTarget builds a valid submission and lets each case override single query values.
 * balanceOf and poll then read the account and the order back. Admin calls set account flags,
 * forced statuses or order statuses before or after submitting, and --settle-ms together with
 * settleAll controls when orders reach their outcome. Balances are derived from a 500.00 starting
 * balance for demo.
 */
#include "ServiceTestHelpers.h"

#include "net/Http.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace ServiceTest;

// Orders from submission to their outcome: payment, refunds and refusals.
class TestServiceOrders : public QObject
{
    Q_OBJECT

private slots:
    void outcomesPayAndRefund_data();
    void outcomesPayAndRefund();
    void ordersSettleOnTheirOwnSchedule();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void forcedStatuses_data();
    void forcedStatuses();
    void phoneVerificationLiftsStatus222();
    void pollCanBeToldToWait();
    void keyBoundAccountOrdersWithItsKey();
    void pointsChannelUsesUpDiscounts();
    void adminSetsAnOrdersStatus();
    void listsSplitRecentOrdersFromHistory();
    void listValuesDecodeWithTheClientsUrlDecode();
};

// Shared by every submission in the process, so each generated order id differs from the last.
static int orderCounter = 0;

// A submission with sensible values; "changes" overrides or adds query values.
static QString submitTarget(const Login &who, const QString &changes = {})
{
    // Demo's defaults: a 50 mobile top-up on channel 0 with demo's transaction password hash,
    // machine id and an empty key; the default price is 49.25, as the "success" row shows.
    QUrlQuery query(QStringLiteral("shoptype=1&account=13912345678&amount=50&seprice=50.00&partner=0&paypass=%1"
                                   "&source=PC&mac=0123456789ABCDEF&ukey=")
                        .arg(DemoHash));
    // The counter is zero-padded to two digits, giving "...01", "...02"; from 100 onward the id
    // grows by a digit.
    query.addQueryItem(QStringLiteral("orderid"), QStringLiteral("2024010112000000%1").arg(++orderCounter, 2, 10, QLatin1Char('0')));
    // Each override replaces the default of the same key (removed, then appended at the end), and
    // new keys are simply added. "amount=1&seprice=" thus sends an empty sell price, and an
    // "orderid" override replaces the generated id. FullyEncoded keeps escapes such as %40 as they
    // were given.
    for (const auto &item : QUrlQuery(changes).queryItems(QUrl::FullyEncoded)) {
        query.removeQueryItem(item.first);
        query.addQueryItem(item.first, item.second);
    }
    return QStringLiteral("/api/order/submit.asp?") + who.identity() + QLatin1Char('&') + query.toString(QUrl::FullyEncoded);
}

static QString balanceOf(ServiceProcess &service, const Login &who)
{
    return tag(service.post(QStringLiteral("/api/user/balance.asp"), who.identity().toLatin1()), "balance");
}

static QByteArray poll(ServiceProcess &service, const Login &who, const QString &orderid)
{
    // Posts to the details endpoint with an empty tranid; the reply carries status, ostatus and
    // the order's fields.
    return service.post(QStringLiteral("/api/order/check.asp"),
                        QStringLiteral("UserId = %1&token=%2&orderid=%3&tranid=").arg(who.userid, who.token, orderid).toLatin1());
}

void TestServiceOrders::outcomesPayAndRefund_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("ostatus");
    QTest::addColumn<QString>("balanceAfter");
    QTest::addColumn<QString>("fstatus");

    QTest::newRow("success") << "account=13912345678" << "49.25" << "2" << "450.75" << "1";
    QTest::newRow("failure refunds") << "account=13912345674" << "49.25" << "3" << "500.00" << "2";
    // Half of the 49.25 price comes back: 450.75 + 24.625 is 475.375, and the expected 475.37
    // drops the half cent.
    QTest::newRow("partial refunds half") << "account=13912345677" << "49.25" << "4" << "475.37" << "2";
    QTest::newRow("landline") << "account=010-62345678&partner=1" << "49.50" << "2" << "450.50" << "1";
    QTest::newRow("batch 1 yuan") << "amount=1&seprice=" << "0.99" << "2" << "499.01" << "1";
    QTest::newRow("batch 5 yuan") << "amount=5&seprice=" << "4.93" << "2" << "495.07" << "1";
    QTest::newRow("batch 2 yuan landline") << "account=010-62345678&amount=2&seprice=" << "1.98" << "2" << "498.02" << "1";
    QTest::newRow("data pack") << "shoptype=4&amount=10" << "9.50" << "2" << "490.50" << "1";
    QTest::newRow("QQ coins") << "shoptype=2&shopid=201&account=10001&amount=30" << "28.50" << "2" << "471.50" << "1";
    QTest::newRow("game with area") << "shoptype=3&shopid=303&account=sd_player&amount=30&area=3031" << "26.10" << "2"
                                    << "473.90" << "1";
    QTest::newRow("game account with mail") << "shoptype=3&shopid=301&account=wow%40mail.com%24player&amount=30"
                                            << "27.00" << "2" << "473.00" << "1";
}

void TestServiceOrders::outcomesPayAndRefund()
{
    QFETCH(QString, changes);
    QFETCH(QString, price);
    QFETCH(QString, ostatus);
    QFETCH(QString, balanceAfter);
    QFETCH(QString, fstatus);

    ServiceProcess service;
    // A ten-minute settle delay keeps the order pending until settleAll is called below.
    QVERIFY(service.start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
    const Login demo = login(service);
    const QByteArray reply = service.get(submitTarget(demo, changes));
    QCOMPARE(tag(reply, "status"), QString("0"));
    const QString orderid = tag(reply, "orderid");
    // Balance after paying, e.g. 500.0 - 49.25 gives "450.75"; the submit reply and balance.asp
    // must both report it.
    const QString paid = QString::number(500.0 - price.toDouble(), 'f', 2);
    QCOMPARE(tag(reply, "balance"), paid);
    QCOMPARE(balanceOf(service, demo), paid);
    QCOMPARE(tag(poll(service, demo, orderid), "ostatus"), QString("0"));

    service.settleAll();
    const QByteArray settled = poll(service, demo, orderid);
    QCOMPARE(tag(settled, "ostatus"), ostatus);
    // Only a successful order (ostatus 2) has an empty failure description.
    QCOMPARE(tag(settled, "faildesc").isEmpty(), ostatus == QLatin1String("2"));
    QCOMPARE(tag(settled, "inprice"), price);
    QCOMPARE(tag(settled, "fstatus"), fstatus);
    QCOMPARE(balanceOf(service, demo), balanceAfter);
    QVERIFY(!tag(settled, "rcvtime").isEmpty());
}

void TestServiceOrders::ordersSettleOnTheirOwnSchedule()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--settle-ms"), QStringLiteral("50")}));
    const Login demo = login(service);
    const QString orderid = tag(service.get(submitTarget(demo)), "orderid");
    QStringList seen;
    // The lambda is re-run until it returns true or 5000 ms pass. seen records each status change,
    // not each poll, so it holds the order's path through its statuses.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const QString ostatus = tag(poll(service, demo, orderid), "ostatus");
        if (seen.isEmpty() || seen.last() != ostatus)
            seen.append(ostatus);
        return ostatus == QLatin1String("2");
    }(), 5000);
    // With a 50 ms settle delay the first poll may already find the order in progress ("1") rather
    // than new ("0").
    QVERIFY2(seen.first() == QLatin1String("0") || seen.first() == QLatin1String("1"), qPrintable(seen.join(',')));
    QVERIFY(!seen.contains(QStringLiteral("3")));
}

// Each row starts a fresh service, sets it up with admin flags, submits, and
// expects the refusal with the balance untouched and no order recorded.
void TestServiceOrders::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("loginname");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("msg");

    QTest::newRow("wrong transaction password") << "demo" << "" << "paypass=0000000000000000" << "1" << "交易密码错误";
    QTest::newRow("balance too low") << "demo" << "balance=10.00" << "" << "1" << "账户余额不足,请先储值";
    QTest::newRow("amount off sale") << "demo" << "" << "amount=500" << "1" << "该面值暂停销售";
    QTest::newRow("amount in maintenance") << "demo" << "" << "account=13012345678&amount=300" << "1"
                                           << "联通300元面值维护中,请稍后再试";
    QTest::newRow("game amount in maintenance") << "demo" << "" << "shoptype=3&shopid=306&account=zt&amount=50&area=3061"
                                                << "1" << "征途点卡50元面值维护中,请稍后再试";
    QTest::newRow("key-bound account without its key") << "13800138000" << "" << "" << "205"
                                                       << "未插入本帐号绑定的Vardo,不能下单";
    QTest::newRow("key-bound account with another key") << "13800138000" << "" << "ukey=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
                                                        << "205" << "未插入本帐号绑定的Vardo,不能下单";
    QTest::newRow("machine-bound account elsewhere") << "demo" << "mac=AAAAAAAAAAAAAAAA" << "" << "205"
                                                     << "本帐号已绑定其他电脑,不能在本机下单";
    QTest::newRow("unknown amount") << "demo" << "" << "amount=42" << "1" << "充值面值不存在";
    // Amount 2 is taken on channel 0 (see "batch 2 yuan landline") but does not exist on channel
    // 1.
    QTest::newRow("batch amount on another channel") << "demo" << "" << "amount=2&partner=1" << "1" << "充值面值不存在";
    QTest::newRow("unknown number") << "demo" << "" << "account=12345" << "1" << "充值号码格式不正确";
    QTest::newRow("unknown channel") << "demo" << "" << "partner=9" << "1" << "销售渠道不存在";
    // The discount=0 flag leaves demo with no points-channel uses, so partner 5 is refused.
    QTest::newRow("points channel used up") << "demo" << "discount=0" << "partner=5" << "1" << "积分特惠次数已用完,请先兑换";
    QTest::newRow("QQ amount too large") << "demo" << "" << "shoptype=2&shopid=201&account=10001&amount=10001" << "1"
                                         << "充值金额超出范围";
    QTest::newRow("locked amount") << "demo" << "" << "shoptype=2&shopid=211&account=10001&amount=2" << "1"
                                   << "该商品只能按指定面值充值";
    QTest::newRow("area not chosen") << "demo" << "" << "shoptype=3&shopid=303&account=sd&amount=30&area=" << "1"
                                     << "请选择游戏区服";
    QTest::newRow("unknown product") << "demo" << "" << "shoptype=3&shopid=201&account=x&amount=30" << "1" << "充值产品不存在";
    QTest::newRow("bad sell price") << "demo" << "" << "seprice=abc" << "1" << "销售价格格式不正确";
    QTest::newRow("bad order number") << "demo" << "" << "orderid=20240101%2B1" << "1" << "订单号格式不正确";
}

void TestServiceOrders::refusalsChangeNothing()
{
    QFETCH(QString, loginname);
    QFETCH(QString, flags);
    QFETCH(QString, changes);
    QFETCH(QString, status);
    QFETCH(QString, msg);

    ServiceProcess service;
    QVERIFY(service.start());
    // Flags are set before login, so the login below already sees them.
    if (!flags.isEmpty())
        service.admin(QStringLiteral("accounts/flags?loginname=%1&%2").arg(loginname, flags));
    const Login who = login(service, loginname);
    const QString before = balanceOf(service, who);

    const QByteArray reply = service.get(submitTarget(who, changes));
    QCOMPARE(tag(reply, "status"), status);
    QCOMPARE(tag(reply, "msg"), msg);
    QVERIFY(tag(reply, "tranid").isNull());
    QCOMPARE(balanceOf(service, who), before);
    // Polling by whatever orderid the refusal reply carries must find no order, so nothing was
    // recorded.
    QCOMPARE(tag(poll(service, who, tag(reply, "orderid")), "msg"), QString("订单不存在"));
}

void TestServiceOrders::forcedStatuses_data()
{
    QTest::addColumn<int>("forced");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("pollStatus"); // the client drops the row of a 205 and polls the rows of 222 and 230
    QTest::addColumn<QString>("ostatus");
    QTest::newRow("security binding wanted") << 205 << false << "1" << QString();
    QTest::newRow("phone verification expired") << 222 << false << "0" << "3";
    QTest::newRow("accepted, balance to refresh") << 230 << true << "0" << "0";
}

void TestServiceOrders::forcedStatuses()
{
    QFETCH(int, forced);
    QFETCH(bool, accepted);
    QFETCH(QString, pollStatus);
    QFETCH(QString, ostatus);

    ServiceProcess service;
    QVERIFY(service.start());
    service.admin(QStringLiteral("accounts/flags?loginname=demo&force_status=%1").arg(forced));
    const Login demo = login(service);
    const QByteArray reply = service.get(submitTarget(demo));
    QCOMPARE(tag(reply, "status"), QString::number(forced));
    QVERIFY(!tag(reply, "msg").isEmpty());
    // Only the accepted 230 case takes the 49.25 price (500.00 to 450.75); 205 and 222 leave the
    // balance untouched.
    QCOMPARE(balanceOf(service, demo), accepted ? QString("450.75") : QString("500.00"));
    const QByteArray polled = poll(service, demo, tag(reply, "orderid"));
    QCOMPARE(tag(polled, "status"), pollStatus);
    QCOMPARE(tag(polled, "ostatus"), ostatus);
    if (ostatus == QLatin1String("3")) { // failed, unpaid, with the refusal as its reason
        QCOMPARE(tag(polled, "faildesc"), tag(reply, "msg"));
        QCOMPARE(tag(polled, "fstatus"), QString("0"));
        // Operator and face value come from the default submission (13912345678, amount 50), so a
        // refused order still keeps its data.
        QCOMPARE(tag(polled, "operators"), QString("上海移动"));
        QCOMPARE(tag(polled, "parvalue"), QString("50"));
    }
}

void TestServiceOrders::phoneVerificationLiftsStatus222()
{
    ServiceProcess service;
    QVERIFY(service.start());
    service.admin(QStringLiteral("accounts/flags?loginname=demo&force_status=222"));
    const Login demo = login(service);
    QCOMPARE(tag(service.get(submitTarget(demo)), "status"), QString("222"));

    const QByteArray identity = QStringLiteral("UserId=%1&token=%2").arg(demo.userid, demo.token).toLatin1();
    // A POST without vcode sends a code to demo's bound phone; lastSmsCode reads it back for that
    // number.
    QCOMPARE(tag(service.post(QStringLiteral("/api/user/smscheck.asp"), identity), "status"), QString("0"));
    const QString code = service.lastSmsCode(QStringLiteral("13900139000"));
    QCOMPARE(code.size(), 6);
    // sendtype=1 with the code completes the check, after which the same default submission is
    // accepted with status 0.
    const QByteArray check = service.post(QStringLiteral("/api/user/smscheck.asp"), identity + "&sendtype=1&vcode=" + code.toLatin1());
    QCOMPARE(tag(check, "status"), QString("0"));
    QCOMPARE(tag(service.get(submitTarget(demo)), "status"), QString("0"));
}

void TestServiceOrders::pollCanBeToldToWait()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const QString orderid = tag(service.get(submitTarget(demo)), "orderid");
    service.admin(QStringLiteral("accounts/flags?loginname=demo&poll_status=234"));
    // The poll_status flag overrides the poll reply's status; setting it back to 0 restores the
    // normal reply with ostatus.
    QVERIFY(poll(service, demo, orderid).contains("<status>234</status>"));
    service.admin(QStringLiteral("accounts/flags?loginname=demo&poll_status=0"));
    QCOMPARE(tag(poll(service, demo, orderid), "ostatus"), QString("0"));
}

void TestServiceOrders::keyBoundAccountOrdersWithItsKey()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login owner = login(service, QStringLiteral("13800138000"));
    const QByteArray reply = service.get(submitTarget(owner, QStringLiteral("ukey=TOVALU-DEMO-KEY-0000000000000001&amount=20")));
    QCOMPARE(tag(reply, "status"), QString("0"));
    // The balance is read from the submit reply; at 97.9 % the order of 20 costs 19.58.
    QCOMPARE(tag(reply, "balance"), QString("100.42")); // Cadra edition: 20 at 97.9 %
}

void TestServiceOrders::pointsChannelUsesUpDiscounts()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    // The points channel charged 9.60 for 10 (500.00 to 490.40), and information.asp then reports
    // a discount count of 2.
    QCOMPARE(tag(service.get(submitTarget(demo, QStringLiteral("partner=5&amount=10"))), "balance"), QString("490.40"));
    QCOMPARE(tag(service.get("/api/user/information.asp?" + demo.identity()), "discount"), QString("2"));
}

void TestServiceOrders::adminSetsAnOrdersStatus()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const QString orderid = tag(service.get(submitTarget(demo)), "orderid");

    service.admin(QStringLiteral("orders/status?orderid=%1&status=7").arg(orderid));
    QCOMPARE(tag(poll(service, demo, orderid), "ostatus"), QString("7"));
    service.admin(QStringLiteral("orders/status?orderid=%1&status=3").arg(orderid));
    // Setting status 3 twice must refund only once: 450.75 + 49.25 gives 500.00, while a second
    // refund would show 549.25.
    service.admin(QStringLiteral("orders/status?orderid=%1&status=3").arg(orderid));
    QCOMPARE(tag(poll(service, demo, orderid), "ostatus"), QString("3"));
    QCOMPARE(balanceOf(service, demo), QString("500.00")); // refunded once only
}

// Orders of the last three days come from list.asp, older ones from listhis.asp.
void TestServiceOrders::listsSplitRecentOrdersFromHistory()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const QDate today = QDate::currentDate();
    // Both lists are asked for the same 30-day window, with times written as "00%3A00%3A00", and a
    // pagesize large enough to return every order.
    const QString body = demo.identity() + QStringLiteral("&pagesize=2000&account=&starttime=%1+00%3A00%3A00&endtime=%2+23%3A59%3A59")
                                               .arg(today.addDays(-30).toString(Qt::ISODate), today.toString(Qt::ISODate));
    // "Recent" means today and the two days before it; any order added before recentStart belongs
    // only to the history list.
    const QDate recentStart = today.addDays(-2);
    for (const bool history : {false, true}) {
        const QByteArray reply = service.post(history ? QStringLiteral("/api/order/listhis.asp") : QStringLiteral("/api/order/list.asp"),
                                              body.toLatin1());
        QVERIFY(reply.contains("<order>"));
        // Records are found by splitting the GBK-decoded reply on "<order>", dropping the text
        // before the first one. Each record is turned back into GBK bytes for tag, and the first
        // ten characters of its URL-decoded addtime give the date.
        for (const QString &record : Gbk::decode(reply).split(QStringLiteral("<order>")).mid(1)) {
            const QDate added = QDate::fromString(UrlDecode(tag(Gbk::encode(record), "addtime")).left(10), Qt::ISODate);
            QVERIFY(added.isValid());
            QCOMPARE(added < recentStart, history);
        }
    }
    // pagesize=1 with an account filter must return exactly one record, and for that number.
    const QByteArray one = service.post(QStringLiteral("/api/order/list.asp"),
                                        (demo.identity() + QStringLiteral("&pagesize=1&account=13912345678")).toLatin1());
    QCOMPARE(one.count("<order>"), 1);
    QCOMPARE(tag(one, "account"), QString("13912345678"));
}

// The order and hosting lists travel URL-encoded; the client's decoder gives the text back.
void TestServiceOrders::listValuesDecodeWithTheClientsUrlDecode()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    // Values arrive URL-encoded inside GBK text, so both decodes are needed before the operator
    // name and addtime format can be matched.
    const QString list = UrlDecode(Gbk::decode(service.post(QStringLiteral("/api/order/list.asp"), demo.identity().toLatin1())));
    QVERIFY2(list.contains(QStringLiteral("<operators>上海移动</operators>")), qPrintable(list));
    QVERIFY(list.contains(QRegularExpression(QStringLiteral("<addtime>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d</addtime>"))));
    const QString records = UrlDecode(Gbk::decode(service.post(QStringLiteral("/api/monitor/offlist.asp"), demo.identity().toLatin1())));
    QVERIFY2(records.contains(QStringLiteral("<orderdesc>话费50元 13912345678 已提交</orderdesc>")), qPrintable(records));

    // A value holding tags must not open a record of its own once decoded.
    const QString orderCount = tag(service.post(QStringLiteral("/api/order/list.asp"), demo.identity().toLatin1()), "count");
    // The game account holds an encoded "<order>" and "</account>", which the service must not
    // pass through as real tags.
    const QByteArray reply = service.get(submitTarget(demo, QStringLiteral("shoptype=3&shopid=302&amount=10&account=a%3Corder%3Eb%3C%2Faccount%3E")));
    QCOMPARE(tag(reply, "status"), QString("0"));
    const QString after = UrlDecode(Gbk::decode(service.post(QStringLiteral("/api/order/list.asp"), demo.identity().toLatin1())));
    // Exactly one more record after decoding: the injected tags come back as the full-width
    // look-alikes checked below, so they open no record of their own.
    QCOMPARE(after.count(QStringLiteral("<order>")), orderCount.toInt() + 1);
    QVERIFY2(after.contains(QStringLiteral("<account>a＜order＞b＜/account＞</account>")), qPrintable(after.left(400)));
}

QTEST_GUILESS_MAIN(TestServiceOrders)
#include "test_service_orders.moc"

// The checks of the five "立即充值" buttons, in their order, the batch lines,
// the client order numbers and the submission addresses.

#include "core/Clock.h"
#include "core/ServiceApi.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "recharge/OrderId.h"
#include "recharge/SubmitChecks.h"
#include "recharge/SubmitRequest.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// 500.00 is above every price used here, bind state "0" asks for no key, and none is plugged in.
const AccountState kRich{QStringLiteral("500.00"), QStringLiteral("0"), QString()};
// Both price fields hold 49.25, so the balance check compares with 49.25 whichever of the two it
// reads.
const PriceState kPrice{QStringLiteral("49.25"), QStringLiteral("49.25")};

NumberOrderFields goodNumberOrder()
{
    return {QStringLiteral("13912345678"), QStringLiteral("上海移动"), true, kPrice};
}

// A QQ order that passes: a 6-digit number, a product, amount 10, both area flags set and a price
// of 9.800.
QQOrderFields goodQQOrder()
{
    return {QStringLiteral("123456"), true, QStringLiteral("10"), true, true, {QStringLiteral("9.800"), QStringLiteral("9.800")}};
}

GameOrderFields goodGameOrder()
{
    return {QStringLiteral("abc"), QStringLiteral("10"), true, true, {QStringLiteral("9.800"), QStringLiteral("9.800")}, QString()};
}
} // namespace

class TestSubmitChecks : public QObject
{
    Q_OBJECT

private slots:
    void numberOrder_data();
    void numberOrder();
    void qqOrder_data();
    void qqOrder();
    void gameOrder_data();
    void gameOrder();
    void batch_data();
    void batch();
    void batchLines_data();
    void batchLines();
    void landlineDash_data();
    void landlineDash();
    void orderIds();
    void submitUrls_data();
    void submitUrls();
};

void TestSubmitChecks::numberOrder_data()
{
    QTest::addColumn<NumberOrderFields>("fields");
    QTest::addColumn<AccountState>("account");
    QTest::addColumn<QString>("message");

    const NumberOrderFields good = goodNumberOrder();
    // Copies the good order and applies one change, so each row differs from a passing order only
    // in what its lambda sets.
    auto with = [&](auto change) {
        NumberOrderFields f = good;
        change(f);
        return f;
    };
    QTest::newRow("all good") << good << kRich << "";
    QTest::newRow("landline") << with([](auto &f) { f.number = QStringLiteral("010-62345678"); }) << kRich << "";
    // With every field empty only the number message comes back: the checks run in a fixed order
    // and the first failure is the whole answer.
    QTest::newRow("empty number, nothing else either")
        << NumberOrderFields{} << AccountState{} << "充值号码未输入";
    // One digit short of a mobile number; the 12-character landline above passes.
    QTest::newRow("10 characters") << with([](auto &f) { f.number = QStringLiteral("1391234567"); }) << kRich
                                   << "充值号码格式不正确";
    // The amount is unchosen too, yet the attribution message wins, so attribution is checked
    // before the amount.
    QTest::newRow("no attribution") << with([](auto &f) { f.attribution.clear(); f.amountChosen = false; })
                                    << kRich << "归属地未获取到";
    // An unchosen amount is reported before the maintenance price it also carries.
    QTest::newRow("no amount") << with([](auto &f) { f.amountChosen = false; f.price = {QStringLiteral("维护"), {}}; })
                               << kRich << "充值金额未选择";
    // Zero balance and a bound key would both fail, but the maintenance price is reported first.
    QTest::newRow("maintenance before balance")
        << with([](auto &f) { f.price = {QStringLiteral("维护"), QStringLiteral("0.00")}; })
        << AccountState{QStringLiteral("0.00"), QStringLiteral("1"), QString()} << "维护商品不可下单";
    // One cent below 49.25 fails, and the key that bind state "1" asks for is never reached, so
    // balance comes before the key.
    QTest::newRow("balance below shown price")
        << good << AccountState{QStringLiteral("49.24"), QStringLiteral("1"), QString()} << "账户余额可能不足,请先储值!";
    // The shown field is not a number here, so the other field's 49.25 is compared, and 10.00
    // falls short.
    QTest::newRow("balance below hidden price")
        << with([](auto &f) { f.price.shown = QStringLiteral("显示"); })
        << AccountState{QStringLiteral("10.00"), QStringLiteral("0"), QString()} << "账户余额可能不足,请先储值!";
    QTest::newRow("balance equal to price") << good << AccountState{QStringLiteral("49.25"), QStringLiteral("0"), {}} << "";
    // Without any price the balance check has nothing to compare and passes even at 1.00.
    QTest::newRow("no price known") << with([](auto &f) { f.price = {}; })
                                    << AccountState{QStringLiteral("1.00"), QStringLiteral("0"), {}} << "";
    // An empty balance skips the check instead of counting as zero.
    QTest::newRow("balance not shown yet") << good << AccountState{QString(), QStringLiteral("0"), {}} << "";
    // Bind state "1" with an empty key fails; with any key text, as in the next row, it passes.
    QTest::newRow("key bound, none plugged in")
        << good << AccountState{QStringLiteral("500"), QStringLiteral("1"), QString()} << "未插入正确的Vardo!";
    QTest::newRow("key bound and plugged in")
        << good << AccountState{QStringLiteral("500"), QStringLiteral("1"), QStringLiteral("KEY")} << "";
    // An empty bind state gets the missing-key message even though a key is present.
    QTest::newRow("binding unknown") << good << AccountState{QStringLiteral("500"), QString(), QStringLiteral("KEY")}
                                     << "未插入正确的Vardo!";
}

void TestSubmitChecks::numberOrder()
{
    QFETCH(NumberOrderFields, fields);
    QFETCH(AccountState, account);
    QFETCH(QString, message);
    QCOMPARE(checkNumberOrder(fields, account), message);
}

void TestSubmitChecks::qqOrder_data()
{
    QTest::addColumn<QQOrderFields>("fields");
    QTest::addColumn<AccountState>("account");
    QTest::addColumn<QString>("message");

    const QQOrderFields good = goodQQOrder();
    auto with = [&](auto change) {
        QQOrderFields f = good;
        change(f);
        return f;
    };
    QTest::newRow("all good") << good << kRich << "";
    QTest::newRow("empty") << QQOrderFields{} << AccountState{} << "QQ号码未输入";
    // Four characters is too short; the unchosen product shows the format check comes first.
    QTest::newRow("4 characters") << with([](auto &f) { f.number = QStringLiteral("1234"); f.productChosen = false; })
                                  << kRich << "QQ号码格式不正确";
    QTest::newRow("no product") << with([](auto &f) { f.productChosen = false; f.amount.clear(); }) << kRich
                                << "充值产品未选择";
    QTest::newRow("no amount") << with([](auto &f) { f.amount.clear(); }) << kRich << "充值金额未选择";
    // Over the top of the range, with the area also unchosen: range comes before area.
    QTest::newRow("10001") << with([](auto &f) { f.amount = QStringLiteral("10001"); f.areaChosen = false; })
                           << kRich << "充值金额超出范围";
    // 10000 is the inclusive upper bound, one below the 10001 that fails.
    QTest::newRow("10000 passes the range") << with([](auto &f) { f.amount = QStringLiteral("10000"); }) << kRich << "";
    QTest::newRow("0") << with([](auto &f) { f.amount = QStringLiteral("0"); }) << kRich << "充值金额超出范围";
    // Text that is not a whole number, such as 1x, fails the range check rather than reading as 1.
    QTest::newRow("not a number") << with([](auto &f) { f.amount = QStringLiteral("1x"); }) << kRich << "充值金额超出范围";
    // The area comes before the maintenance price.
    QTest::newRow("area asked, none chosen") << with([](auto &f) { f.areaChosen = false; f.price.shown = QStringLiteral("维护"); })
                                             << kRich << "游戏区服未选择";
    // When no area is asked for, an unchosen area is not checked.
    QTest::newRow("area not asked") << with([](auto &f) { f.areaAsked = false; f.areaChosen = false; }) << kRich << "";
    QTest::newRow("maintenance") << with([](auto &f) { f.price.shown = QStringLiteral("维护"); }) << kRich
                                 << "维护商品不可下单";
    QTest::newRow("balance") << good << AccountState{QStringLiteral("9.79"), QStringLiteral("1"), {}}
                             << "账户余额可能不足,请先储值!";
    // 9.80 against a price of 9.800 passes the balance check, so the amounts are compared as
    // numbers; bind state "1" without a key then fails.
    QTest::newRow("key") << good << AccountState{QStringLiteral("9.80"), QStringLiteral("1"), {}} << "未插入正确的Vardo!";
}

void TestSubmitChecks::qqOrder()
{
    QFETCH(QQOrderFields, fields);
    QFETCH(AccountState, account);
    QFETCH(QString, message);
    QCOMPARE(checkQQOrder(fields, account), message);
}

void TestSubmitChecks::gameOrder_data()
{
    QTest::addColumn<GameOrderFields>("fields");
    QTest::addColumn<AccountState>("account");
    QTest::addColumn<QString>("message");

    const GameOrderFields good = goodGameOrder();
    auto with = [&](auto change) {
        GameOrderFields f = good;
        change(f);
        return f;
    };
    QTest::newRow("all good") << good << kRich << "";
    QTest::newRow("no account") << GameOrderFields{} << AccountState{} << "游戏帐号未输入";
    QTest::newRow("no amount") << with([](auto &f) { f.amount.clear(); }) << kRich << "充值金额未选择";
    QTest::newRow("range") << with([](auto &f) { f.amount = QStringLiteral("-5"); }) << kRich << "充值金额超出范围";
    QTest::newRow("area") << with([](auto &f) { f.areaChosen = false; }) << kRich << "游戏区服未选择";
    QTest::newRow("maintenance") << with([](auto &f) { f.price.shown = QStringLiteral("维护"); }) << kRich
                                 << "维护商品不可下单";
    // The pass is invalid too, yet the balance of 1 is reported first: balance and key come before
    // the pass checks.
    QTest::newRow("balance before pass")
        << with([](auto &f) { f.pass = QStringLiteral("nomail"); }) << AccountState{QStringLiteral("1"), QStringLiteral("0"), {}}
        << "账户余额可能不足,请先储值!";
    QTest::newRow("key before pass") << with([](auto &f) { f.pass = QStringLiteral("nomail"); })
                                     << AccountState{QStringLiteral("500"), QStringLiteral("1"), {}} << "未插入正确的Vardo!";
    // Once the account checks pass, the pass must contain @.
    QTest::newRow("pass without @") << with([](auto &f) { f.pass = QStringLiteral("nomail"); }) << kRich
                                    << "魔兽通行证必须是邮箱!";
    // With a valid pass, an account containing @ is refused.
    QTest::newRow("account with @") << with([](auto &f) {
        f.pass = QStringLiteral("a@b.cn");
        f.account = QStringLiteral("a@b");
    }) << kRich << "魔兽帐号必须是英文数字下划线组成!";
    // A dot in the account is refused the same way.
    QTest::newRow("account with .") << with([](auto &f) {
        f.pass = QStringLiteral("a@b.cn");
        f.account = QStringLiteral("a.b");
    }) << kRich << "魔兽帐号必须是英文数字下划线组成!";
    QTest::newRow("good pass") << with([](auto &f) { f.pass = QStringLiteral("a@b.cn"); }) << kRich << "";
}

void TestSubmitChecks::gameOrder()
{
    QFETCH(GameOrderFields, fields);
    QFETCH(AccountState, account);
    QFETCH(QString, message);
    QCOMPARE(checkGameOrder(fields, account), message);
}

void TestSubmitChecks::batch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("amountChosen");
    QTest::addColumn<QString>("bindState");
    QTest::addColumn<QString>("message");

    // 100 numbers is the most one submission takes.
    QTest::newRow("good") << 100 << true << "0" << "";
    // No numbers is reported before the unchosen amount.
    QTest::newRow("no numbers") << 0 << false << "" << "无有效充值号码提交";
    // The amount is checked before the 100-number limit.
    QTest::newRow("no amount") << 101 << false << "" << "充值金额未选择";
    QTest::newRow("101 numbers") << 101 << true << "" << "超出最大单次提交订单笔数";
    QTest::newRow("key") << 3 << true << "1" << "未插入正确的Vardo!";
}

void TestSubmitChecks::batch()
{
    QFETCH(int, count);
    QFETCH(bool, amountChosen);
    QFETCH(QString, bindState);
    QFETCH(QString, message);
    // The account's balance is 1 in every row, yet the good row passes.
    QCOMPARE(checkBatch({count, amountChosen}, {QStringLiteral("1"), bindState, QString()}), message);
}

void TestSubmitChecks::batchLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("invalid");

    // CRLF breaks are split and the final break adds no empty line.
    QTest::newRow("final break dropped") << "13912345678\r\n010-62345678\r\n"
                                         << QStringList{"13912345678", "010-62345678"} << -1;
    QTest::newRow("plain breaks") << "13912345678\n13912345679" << QStringList{"13912345678", "13912345679"} << -1;
    // firstInvalidBatchLine gives the 0-based index of the first bad line, or -1 when every line
    // is valid; the 10-digit line is index 1.
    QTest::newRow("10 digits") << "13912345678\n1391234567\n13912345679"
                               << QStringList{"13912345678", "1391234567", "13912345679"} << 1;
    // 14 characters with a dash is too long for a landline.
    QTest::newRow("14 characters") << "0755-123456789" << QStringList{"0755-123456789"} << 0;
    QTest::newRow("letters") << "1391234567a" << QStringList{"1391234567a"} << 0;
    // Only the final break is dropped: a blank line inside the text stays as an empty entry and is
    // invalid.
    QTest::newRow("blank line") << "13912345678\n\n13912345679" << QStringList{"13912345678", "", "13912345679"} << 1;
    // 13 characters with a dash is a valid landline.
    QTest::newRow("13 with dashes") << "0571-87654321" << QStringList{"0571-87654321"} << -1;
}

void TestSubmitChecks::batchLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, invalid);
    QCOMPARE(::batchLines(text), lines);
    QCOMPARE(firstInvalidBatchLine(lines), invalid);
}

void TestSubmitChecks::landlineDash_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sent");

    QTest::newRow("mobile") << "13912345678" << "13912345678";
    // Numbers starting 01 or 02 take a three-digit area code: the dash goes after the third digit.
    QTest::newRow("01x") << "01062345678" << "010-62345678";
    QTest::newRow("02x") << "02112345678" << "021-12345678";
    // Other numbers starting with 0 take four digits before the dash.
    QTest::newRow("four-digit code") << "057187654321" << "0571-87654321";
    QTest::newRow("dash kept") << "0571-87654321" << "0571-87654321";
}

void TestSubmitChecks::landlineDash()
{
    QFETCH(QString, number);
    QFETCH(QString, sent);
    QCOMPARE(withLandlineDash(number), sent);
}

void TestSubmitChecks::orderIds()
{
    // Fixes the clock so the ids below can be predicted.
    Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 891)));
    const QString single = MakeOrderId();
    QCOMPARE(single.size(), 18);
    // Date and time to the millisecond give 17 digits; one more digit makes 18.
    QVERIFY(single.startsWith(QLatin1String("20260304050607891")));
    QVERIFY(single.back().isDigit());
    // The batch id is the time to the second, then 91, the last two digits of the milliseconds
    // 891, then the index padded to two digits: 0 gives 00, 99 gives 99.
    QCOMPARE(MakeBatchOrderId(0), QStringLiteral("202603040506079100"));
    QCOMPARE(MakeBatchOrderId(99), QStringLiteral("202603040506079199"));
    Clock::setNow(QDateTime());
}

void TestSubmitChecks::submitUrls_data()
{
    QTest::addColumn<SubmitRequest>("request");
    QTest::addColumn<QString>("url");

    // Only kind, account, amount, product and area vary between rows.
    auto request = [](SubmitRequest::Kind kind, const QString &account, const QString &amount,
                      const QString &product, const QString &area) {
        SubmitRequest r;
        r.kind = kind;
        r.orderId = QStringLiteral("202603040506078912");
        r.account = account;
        r.amount = amount;
        r.sellPrice = QStringLiteral("51.00");
        r.productId = product;
        r.areaId = area;
        r.payPass = QStringLiteral("49ba59abbe56e057");
        r.mac = QStringLiteral("3CD24FB0D6963F7D");
        return r;
    };
    // Every URL starts with the session's user id and token and the order id, and ends with
    // source, mac and an empty ukey.
    const QString start = QStringLiteral("http://h/api/order/submit.asp?userid=10001&token=t&orderid=202603040506078912");
    const QString end = QStringLiteral("&source=PC&mac=3CD24FB0D6963F7D&ukey=");
    QTest::newRow("phone credit")
        << request(SubmitRequest::PhoneCredit, "13912345678", "50", "1", "")
        << start + "&shoptype=1&account=13912345678&amount=50&seprice=51.00&partner=1&paypass=49ba59abbe56e057" + end;
    QTest::newRow("landline keeps its dash")
        << request(SubmitRequest::PhoneCredit, "010-62345678", "50", "0", "")
        << start + "&shoptype=1&account=010-62345678&amount=50&seprice=51.00&partner=0&paypass=49ba59abbe56e057" + end;
    // QQ is shoptype 2, sends the product as shopid and adds area after paypass.
    QTest::newRow("qq")
        << request(SubmitRequest::QQProduct, "123456", "10", "2001", "0")
        << start + "&shoptype=2&account=123456&amount=10&seprice=51.00&shopid=2001&paypass=49ba59abbe56e057&area=0" + end;
    // In the game account $ is percent-encoded while @ and . are left as they are.
    QTest::newRow("game account encoded")
        << request(SubmitRequest::GameCard, "a@b.cn$abc", "10", "3001", "")
        << start + "&shoptype=3&account=a@b.cn%24abc&amount=10&seprice=51.00&shopid=3001&paypass=49ba59abbe56e057&area=" + end;
    // A data pack is shoptype 4; its empty product goes out as partner=0.
    QTest::newRow("data pack")
        << request(SubmitRequest::DataPack, "13912345678", "20", "", "")
        << start + "&shoptype=4&account=13912345678&amount=20&seprice=51.00&partner=0&paypass=49ba59abbe56e057" + end;
    // A batch line is shoptype 1 and sends no seprice, though the request carries one.
    QTest::newRow("batch line without sell price")
        << request(SubmitRequest::BatchLine, "13912345678", "10", "", "")
        << start + "&shoptype=1&account=13912345678&amount=10&partner=0&paypass=49ba59abbe56e057" + end;
}

void TestSubmitChecks::submitUrls()
{
    QFETCH(SubmitRequest, request);
    QFETCH(QString, url);

    // Settings is pointed at a config.ini in a temporary folder, away from any real configuration.
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("config.ini")));
    Session session;
    session.SessionUserId = QStringLiteral("10001");
    session.SessionToken = QStringLiteral("t");
    ServiceApi api(settings, session);
    api.setApiHost(QStringLiteral("h"));
    QCOMPARE(submitUrl(api, request), url);
}

QTEST_GUILESS_MAIN(TestSubmitChecks)
#include "test_submitchecks.moc"

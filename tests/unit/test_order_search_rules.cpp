// The dates of the order search and of the requests about one order, the
// date picker's month, and the details window's code texts.

#include "orders/CalendarMonth.h"
#include "orders/OrderCodes.h"
#include "orders/OrderDates.h"

#include <QTest>

// Tests pure date and text rules: each function takes today as an argument or parses reply text,
// so no row depends on the clock.
class TestOrderSearchRules : public QObject
{
    Q_OBJECT

private slots:
    void searchDay_data();
    void searchDay();
    void historyFlag_data();
    void historyFlag();
    void yearsOffered_data();
    void yearsOffered();
    void daysOfMonth_data();
    void daysOfMonth();
    void dayCounts_data();
    void dayCounts();
    void codeTexts_data();
    void codeTexts();
};

// A search may go back to the first day of the month two months before today's month. From
// 2026-12-13 the earliest is 2026-10-01. From 2027-01-05 it is 2026-11-01, so 2026-10-31 is too
// old. A too-old date is replaced by today and flagged. A date after today, empty text or an
// impossible date like 02-30 is also replaced by today, but not flagged.
void TestOrderSearchRules::searchDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("tooOld");

    const QDate today(2026, 12, 13);
    QTest::newRow("today") << today << "2026-12-13" << "2026-12-13" << false;
    QTest::newRow("first day two months back") << today << "2026-10-01" << "2026-10-01" << false;
    QTest::newRow("last day three months back") << today << "2026-09-30" << "2026-12-13" << true;
    QTest::newRow("two boundaries over the turn of the year") << QDate(2027, 1, 5) << "2026-11-01" << "2026-11-01"
                                                              << false;
    QTest::newRow("three boundaries over the turn of the year") << QDate(2027, 1, 5) << "2026-10-31" << "2027-01-05"
                                                                << true;
    QTest::newRow("a year back, same month") << today << "2025-12-13" << "2026-12-13" << true;
    QTest::newRow("after today") << today << "2026-12-14" << "2026-12-13" << false;
    QTest::newRow("empty") << today << "" << "2026-12-13" << false;
    QTest::newRow("no date") << today << "2026-02-30" << "2026-12-13" << false;
}

void TestOrderSearchRules::searchDay()
{
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(bool, tooOld);

    const OrderDates::SearchDay checked = OrderDates::checkSearchDay(text, today);
    QCOMPARE(checked.day, day);
    QCOMPARE(checked.tooOld, tooOld);
}

// The flag is "0" for today and the two days before, and "1" from three days back. On 2027-01-02,
// 12/31 is two days back and gives "0", while 12/20 gives "1". 02/29 seen on 2027-03-01 gives "1",
// because the prior year also has no 29 February. Seen in leap 2028 on 2 March, it is two days
// back and gives "0". Unparsable, impossible or empty text gives "1".
void TestOrderSearchRules::historyFlag_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("listTime");
    QTest::addColumn<QString>("flag");

    const QDate today(2026, 12, 13);
    QTest::newRow("today") << today << "12/13 09:05" << "0";
    QTest::newRow("two days back") << today << "12/11 23:59" << "0";
    QTest::newRow("three days back") << today << "12/10 00:01" << "1";
    QTest::newRow("five days back") << today << "12/08 10:00" << "1";
    // The column has no year: a month and day after today are last year's.
    QTest::newRow("new year's eve, seen on new year's day") << QDate(2027, 1, 1) << "12/31 22:00" << "0";
    QTest::newRow("new year's eve, seen on 2 January") << QDate(2027, 1, 2) << "12/31 22:00" << "0";
    QTest::newRow("new year's eve, seen on 5 January") << QDate(2027, 1, 5) << "12/31 22:00" << "1";
    QTest::newRow("20 December, seen on 2 January") << QDate(2027, 1, 2) << "12/20 10:00" << "1";
    QTest::newRow("a day after today is last year's") << today << "12/14 10:00" << "1";
    QTest::newRow("29 February, seen on 1 March of a common year") << QDate(2027, 3, 1) << "02/29 10:00" << "1";
    QTest::newRow("29 February, seen on 2 March of a leap year") << QDate(2028, 3, 2) << "02/29 10:00" << "0";
    QTest::newRow("not a date") << today << "abc" << "1";
    QTest::newRow("no such day") << today << "13/40 10:00" << "1";
    QTest::newRow("empty") << today << "" << "1";
}

void TestOrderSearchRules::historyFlag()
{
    QFETCH(QDate, today);
    QFETCH(QString, listTime);
    QFETCH(QString, flag);

    QCOMPARE(OrderDates::historyFlag(listTime, today), flag);
}

// Years run from 2013 through the current year inclusive, so 2026 gives 14 entries. A clock
// earlier than 2013 still gets the single year 2013.
void TestOrderSearchRules::yearsOffered_data()
{
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("last");

    QTest::newRow("2013") << 2013 << 1 << 2013;
    QTest::newRow("2020") << 2020 << 8 << 2020;
    QTest::newRow("2026") << 2026 << 14 << 2026;
    QTest::newRow("a clock before the first year") << 2010 << 1 << 2013;
}

void TestOrderSearchRules::yearsOffered()
{
    QFETCH(int, currentYear);
    QFETCH(int, count);
    QFETCH(int, last);

    const QList<int> years = CalendarMonth::years(currentYear);
    QCOMPARE(years.size(), count);
    QCOMPARE(years.first(), 2013);
    QCOMPARE(years.last(), last);
}

// Gregorian leap rules apply: 2100 is divisible by 100 and is not a leap year, while 2000 is
// divisible by 400 and is. Month 0 gives 31 rather than 0.
void TestOrderSearchRules::daysOfMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");

    QTest::newRow("February of a leap year") << 2024 << 2 << 29;
    QTest::newRow("February of a common year") << 2023 << 2 << 28;
    QTest::newRow("February 2100, no leap year") << 2100 << 2 << 28;
    QTest::newRow("February 2000, a leap year") << 2000 << 2 << 29;
    QTest::newRow("April") << 2026 << 4 << 30;
    QTest::newRow("December") << 2026 << 12 << 31;
    QTest::newRow("no month") << 2026 << 0 << 31;
}

void TestOrderSearchRules::daysOfMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);

    QCOMPARE(CalendarMonth::daysIn(year, month), days);
}

// Each <order> opens a record, and no closing tag is needed. orderdate and ordercount may come in
// either order, with blanks trimmed and a leading zero read, so "09" gives day 9. Days outside 1
// to 31 are dropped. A missing, zero or non-numeric count is dropped. Fields before the first
// <order>, or a refusal status, give no entries.
void TestOrderSearchRules::dayCounts_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected"); // "day:count" pairs

    QTest::newRow("two days") << "<status>0</status><order><orderdate>3</orderdate><ordercount>3</ordercount></order>"
                                 "<order><orderdate>31</orderdate><ordercount>12</ordercount></order>"
                              << "3:3 31:12";
    QTest::newRow("fields in any order, blanks around") << "<order><ordercount> 2 </ordercount><orderdate>09</orderdate>"
                                                         << "9:2";
    QTest::newRow("days outside the month's labels") << "<order><orderdate>0</orderdate><ordercount>1</ordercount>"
                                                        "<order><orderdate>32</orderdate><ordercount>1</ordercount>"
                                                     << "";
    QTest::newRow("no count, no orders") << "<order><orderdate>5</orderdate>"
                                            "<order><orderdate>6</orderdate><ordercount>0</ordercount>"
                                            "<order><orderdate>7</orderdate><ordercount>x</ordercount>"
                                         << "";
    QTest::newRow("the header is not a record") << "<orderdate>4</orderdate><ordercount>1</ordercount>" << "";
    QTest::newRow("a refusal") << "<status>1</status><msg>月份格式不正确</msg>" << "";
    QTest::newRow("empty") << "" << "";
}

void TestOrderSearchRules::dayCounts()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);

    QStringList pairs;
    // QMap iterates in ascending key order, so the pair string is sorted by day whatever order the
    // reply used.
    const QMap<int, int> counts = CalendarMonth::dayCounts(reply);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        pairs << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    QCOMPARE(pairs.join(QLatin1Char(' ')), expected);
}

// Order status codes 0 to 4 and fund status codes 0 to 3 each map to a fixed text, and the next
// code up gives an empty string. Source codes match only in their exact upper-case form, so "pc"
// and an empty code give empty text.
void TestOrderSearchRules::codeTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");

    const char *const orderStatus[] = {"等待充值", "充值中", "充值成功", "充值失败", "部分到账"};
    for (int code = 0; code < 5; ++code)
        QTest::addRow("ostatus %d", code) << "ostatus" << QString::number(code) << QString::fromUtf8(orderStatus[code]);
    QTest::newRow("ostatus unknown") << "ostatus" << "5" << "";
    const char *const fundStatus[] = {"未支付", "已支付", "退款成功", "退款失败"};
    for (int code = 0; code < 4; ++code)
        QTest::addRow("fstatus %d", code) << "fstatus" << QString::number(code) << QString::fromUtf8(fundStatus[code]);
    QTest::newRow("fstatus unknown") << "fstatus" << "4" << "";
    const char *const sources[][2] = {{"PC", "PC客户端"},       {"WEB", "WEB充值"},      {"OFFLINE", "托管订单"},
                                      {"API", "接口充值"},      {"ANDROID", "安卓客户端"}, {"IOS", "IOS客户端"},
                                      {"WEIXIN", "微信充值"}};
    for (const auto &source : sources)
        QTest::addRow("source %s", source[0]) << "source" << source[0] << QString::fromUtf8(source[1]);
    QTest::newRow("source in lower case") << "source" << "pc" << "";
    QTest::newRow("source empty") << "source" << "" << "";
}

void TestOrderSearchRules::codeTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, text);

    // Any kind other than ostatus or fstatus is checked against OrderCodes::source.
    const QString shown = kind == QLatin1String("ostatus") ? OrderCodes::orderStatus(code)
        : kind == QLatin1String("fstatus")                 ? OrderCodes::fundStatus(code)
                                                           : OrderCodes::source(code);
    QCOMPARE(shown, text);
}

// Runs with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestOrderSearchRules)
#include "test_order_search_rules.moc"

// The order list's rules without a window: status texts and colours, the
// time column, the list request by day and reading a list reply.

#include "core/ListTime.h"
#include "core/Session.h"
#include "orders/OrderListLoad.h"
#include "orders/OrderListModel.h"
#include "orders/OrderStatus.h"

#include <QTest>

// Qt Test runs each private slot as one test function; a slot ending in _data fills a table, and
// the slot with the same name without the suffix runs once per row, reading that row through
// QFETCH.
class TestOrderList : public QObject
{
    Q_OBJECT

private slots:
    void statusTable_data();
    void statusTable();
    void listTime_data();
    void listTime();
    void requestByDay_data();
    void requestByDay();
    void readsAReply_data();
    void readsAReply();
    void readsNoMoreThanAPage();
    void cellColours();
    void findsRowsByOrderNumber();
};

// Maps each ostatus code to its shown text, its colour and whether it still counts as pending.
// Codes 0 and 1 are pending and have no colour (an invalid QColor). Codes 2, 3 and 4 are final,
// and 3 and 4 share one colour. Any other string gives empty text, no colour and not pending. That
// includes "20", which starts with a known digit, so the lookup uses the whole string.
void TestOrderList::statusTable_data()
{
    QTest::addColumn<QString>("ostatus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("pending");

    QTest::newRow("0") << "0" << QStringLiteral("已提交") << QColor() << true;
    QTest::newRow("1") << "1" << QStringLiteral("充值中") << QColor() << true;
    QTest::newRow("2") << "2" << QStringLiteral("成功") << QColor(76, 198, 6) << false;
    QTest::newRow("3") << "3" << QStringLiteral("失败") << QColor(217, 16, 16) << false;
    QTest::newRow("4") << "4" << QStringLiteral("部分到") << QColor(217, 16, 16) << false;
    QTest::newRow("unknown code") << "7" << QString() << QColor() << false;
    QTest::newRow("two digits") << "20" << QString() << QColor() << false;
    QTest::newRow("empty") << "" << QString() << QColor() << false;
}

// Colour and pending state are looked up from the status text, not from the code, so each row
// passes text() on into colour() and isPending(), as the list does after reading a reply.
void TestOrderList::statusTable()
{
    QFETCH(QString, ostatus);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, pending);
    QCOMPARE(OrderStatus::text(ostatus), text);
    QCOMPARE(OrderStatus::colour(text), colour);
    QCOMPARE(OrderStatus::isPending(text), pending);
    // Every unknown code yields the same empty text, so no single code could come back from
    // code(); the inverse is checked only for known texts.
    if (!text.isEmpty())
        QCOMPARE(OrderStatus::code(text), ostatus);
}

// A date that parses, with or without seconds and with dashes or slashes, is shown as zero-padded
// month/day hour:minute without the year, e.g. "2016-1-2 9:05:07" becomes "01/02 09:05". A date
// alone gets 00:00. Text that does not parse, such as month 13 or trailing characters, keeps its
// year and everything else, with each dash turned into a slash. Empty stays empty.
void TestOrderList::listTime_data()
{
    QTest::addColumn<QString>("addtime");
    QTest::addColumn<QString>("shown");

    QTest::newRow("service form") << "2016-12-11 09:05:07" << "12/11 09:05";
    QTest::newRow("single digits") << "2016-1-2 9:05:07" << "01/02 09:05";
    QTest::newRow("slashes") << "2016/12/11 21:30" << "12/11 21:30";
    QTest::newRow("date only") << "2016-12-11" << "12/11 00:00";
    QTest::newRow("not a date") << "2016-13-45 10:00" << "2016/13/45 10:00";
    QTest::newRow("text with dashes") << "a-b-c" << "a/b/c";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("trailing text") << "2016-12-11 09:05:07x" << "2016/12/11 09:05:07x";
}

void TestOrderList::listTime()
{
    QFETCH(QString, addtime);
    QFETCH(QString, shown);
    QCOMPARE(ListTime::monthDayTime(addtime), shown);
}

// Today is fixed by the QDate passed to request(). An empty day asks for yesterday 00:00:00
// through today 23:59:59. A named day asks for that day from 00:00:00 to 23:59:59. Days up to two
// back, and later days, go to list.asp. Three or more days back go to listhis.asp: 2016-12-10 uses
// list.asp, 2016-12-09 uses listhis.asp. Text that is not a date is sent as it is, to list.asp.
// Times are form-encoded, with the blank as + and the colon as %3A.
void TestOrderList::requestByDay_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("period");

    // Today is 2016-12-12.
    QTest::newRow("yesterday and today") << "" << "/api/order/list.asp"
                                         << "&starttime=2016-12-11+00%3A00%3A00&endtime=2016-12-12+23%3A59%3A59";
    QTest::newRow("two days back") << "2016-12-10" << "/api/order/list.asp"
                                   << "&starttime=2016-12-10+00%3A00%3A00&endtime=2016-12-10+23%3A59%3A59";
    QTest::newRow("three days back") << "2016-12-09" << "/api/order/listhis.asp"
                                     << "&starttime=2016-12-09+00%3A00%3A00&endtime=2016-12-09+23%3A59%3A59";
    QTest::newRow("a year back") << "2015-12-12" << "/api/order/listhis.asp"
                                 << "&starttime=2015-12-12+00%3A00%3A00&endtime=2015-12-12+23%3A59%3A59";
    QTest::newRow("tomorrow") << "2016-12-13" << "/api/order/list.asp"
                              << "&starttime=2016-12-13+00%3A00%3A00&endtime=2016-12-13+23%3A59%3A59";
    QTest::newRow("not a date") << "later" << "/api/order/list.asp"
                                << "&starttime=later+00%3A00%3A00&endtime=later+23%3A59%3A59";
}

// The account is passed in already percent-encoded and appears unchanged in the body, not encoded
// a second time. The body order is fixed: userid and token from the session, pagesize, account,
// then the period.
void TestOrderList::requestByDay()
{
    QFETCH(QString, day);
    QFETCH(QString, path);
    QFETCH(QString, period);

    Session session;
    session.SessionUserId = QStringLiteral("1001");
    session.SessionToken = QStringLiteral("abc");
    const auto request = OrderListLoad::request(session, QStringLiteral("138%2D1"), day, QDate(2016, 12, 12));
    QCOMPARE(request.path, path);
    QCOMPARE(request.body, QStringLiteral("userid=1001&token=abc&pagesize=2000&account=138%2D1") + period);
}

// Only text inside <order> records becomes rows, so the orderid before the first record is
// ignored. A reply with no records gives no rows, whatever its status; the last row has no status
// at all and is still read. Percent-encoded GBK fields and the form-encoded addtime are decoded.
// The time is then shortened as in listTime, and ostatus becomes its text. A row holds orderid,
// account, operator, face value, status text, time, tranid and faildesc. Missing tags and unknown
// codes give empty strings.
void TestOrderList::readsAReply_data()
{
    using Row = OrderListModel::Row;
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<Row>>("rows");

    QTest::newRow("no order") << "<status>0</status><count>0</count>" << QList<Row>();
    QTest::newRow("refused") << "<status>101</status><msg>%B5%C7</msg>" << QList<Row>();
    QTest::newRow("empty") << "" << QList<Row>();
    QTest::newRow("decoded and read")
        << "<status>0</status><orderid>header</orderid>"
           "<order><account>13912345678</account><operators>%C9%CF%BA%A3%D2%C6%B6%AF</operators>"
           "<parvalue>50</parvalue><ostatus>3</ostatus><addtime>2016-12-12+09%3A05%3A07</addtime>"
           "<orderid>201612120905070001</orderid><tranid>10000001</tranid>"
           "<faildesc>%CF%B5%CD%B3%B7%B1%C3%A6</faildesc></order>"
        << QList<Row>{{"201612120905070001", "13912345678", QStringLiteral("上海移动"), "50", QStringLiteral("失败"),
                       "12/12 09:05", "10000001", QStringLiteral("系统繁忙")}};
    QTest::newRow("missing tags and unknown status")
        << "<order><orderid>1</orderid><ostatus>7</ostatus></order><order><account>2</account></order>"
        << QList<Row>{{"1", "", "", "", "", "", "", ""}, {"", "2", "", "", "", "", "", ""}};
}

// Whole rows are compared, so a column out of place fails the row.
void TestOrderList::readsAReply()
{
    QFETCH(QString, reply);
    QFETCH(QList<OrderListModel::Row>, rows);
    QCOMPARE(OrderListLoad::readReply(reply), rows);
}

// A reply of bare records, far more than were asked for, gives one page of rows.
void TestOrderList::readsNoMoreThanAPage()
{
    // 300000 bare opening tags each start an empty record; the result must still stop at PageSize
    // rows.
    const QString reply = QStringLiteral("<status>0</status>") + QStringLiteral("<order>").repeated(300000);
    const QList<OrderListModel::Row> rows = OrderListLoad::readReply(reply);
    QCOMPARE(rows.size(), OrderListLoad::PageSize);
    // Full records without a status header, numbered from 0, one more than a page.
    const QString full = QStringLiteral("<order><orderid>%1</orderid></order>");
    QString numbered;
    for (int i = 0; i < OrderListLoad::PageSize + 1; ++i)
        numbered += full.arg(i);
    const QList<OrderListModel::Row> page = OrderListLoad::readReply(numbered);
    QCOMPARE(page.size(), OrderListLoad::PageSize);
    // The rows keep reply order and the extra record is the one dropped, so the last kept id is
    // PageSize - 1.
    QCOMPARE(page.last().at(OrderListModel::OrderId), QString::number(OrderListLoad::PageSize - 1));
}

// Account and Product cells have fixed foreground colours in every row. The Status cell takes its
// text's colour, so a pending status falls back to the default foreground (invalid QColor).
// FaceValue has no colour.
void TestOrderList::cellColours()
{
    OrderListModel model;
    model.replaceAll({{"1", "a", "p", "50", QStringLiteral("成功"), "t", "", ""},
                      {"2", "b", "q", "30", QStringLiteral("充值中"), "t", "", ""}});
    // A role with no data returns an empty QVariant, which value<QColor>() turns into an invalid
    // QColor, so "no colour" compares equal to QColor().
    const auto colour = [&model](int row, int column) {
        return model.data(model.index(row, column), Qt::ForegroundRole).value<QColor>();
    };
    QCOMPARE(colour(0, OrderListModel::Account), QColor(59, 105, 155));
    QCOMPARE(colour(0, OrderListModel::Product), QColor(255, 102, 0));
    QCOMPARE(colour(0, OrderListModel::Status), QColor(76, 198, 6));
    QCOMPARE(colour(1, OrderListModel::Status), QColor());
    QCOMPARE(colour(0, OrderListModel::FaceValue), QColor());
    // Assistive tools read every cell's text.
    QCOMPARE(model.data(model.index(1, OrderListModel::Account), Qt::AccessibleTextRole).toString(), QString("b"));
}

// Order "1" appears twice: findOrder returns the first matching row and -1 when there is none.
// pendingOrders gives the ids of rows with a pending status, in row order and without repeats, so
// "1" is listed once although rows 0 and 2 are both pending, and row 1 with a final status is left
// out.
void TestOrderList::findsRowsByOrderNumber()
{
    OrderListModel model;
    model.replaceAll({{"1", "", "", "", QStringLiteral("已提交"), "", "", ""},
                      {"2", "", "", "", QStringLiteral("成功"), "", "", ""},
                      {"1", "", "", "", QStringLiteral("充值中"), "", "", ""},
                      {"3", "", "", "", QStringLiteral("充值中"), "", "", ""}});
    QCOMPARE(model.findOrder("1"), 0);
    QCOMPARE(model.findOrder("3"), 3);
    QCOMPARE(model.findOrder("4"), -1);
    QCOMPARE(model.pendingOrders(), QStringList({"1", "3"}));
}

// QTEST_MAIN builds a GUI application object, unlike QTEST_GUILESS_MAIN.
QTEST_MAIN(TestOrderList)
#include "test_orderlist.moc"

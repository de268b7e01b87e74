/*
 * Checks the two change endpoints for one order: the sell price and the remark. All rows share one
 * service process that is started once. initTestCase logs in demo and takes the first order listed
 * for demo and for a second account. Each row of changes sends a GET to the endpoint named after
 * the field, then reads that field back through the details query. Because the service is shared,
 * each row sees whatever the rows before it stored.
 */
#include "ServiceTestHelpers.h"

#include <QTest>

using namespace ServiceTest;

// The details window's two changes: the sell price and the remark of one of
// the account's own orders, each refused with a message the agent can read.
class TestServiceOrderChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changes_data();
    void changes();

private:
    QByteArray details(const QString &orderid);

    // Kept for every row, so an accepted change stays on the order for the rows that follow.
    ServiceProcess m_service;
    Login m_demo;
    QString m_order;      // one of demo's orders
    QString m_otherOrder; // an order of another account
};

void TestServiceOrderChanges::initTestCase()
{
    QVERIFY(m_service.start());
    m_demo = login(m_service);
    // Takes the first orderid tag of the account's list, so each account must already hold an
    // order; the QVERIFY below stops the run when either reply lacks one.
    const auto firstOrder = [this](const Login &who) {
        const QByteArray list = m_service.post(QStringLiteral("/api/order/list.asp"), who.identity().toLatin1());
        return tag(list, QStringLiteral("orderid"));
    };
    m_order = firstOrder(m_demo);
    m_otherOrder = firstOrder(login(m_service, QStringLiteral("13800138000")));
    QVERIFY(!m_order.isEmpty() && !m_otherOrder.isEmpty());
}

QByteArray TestServiceOrderChanges::details(const QString &orderid)
{
    return m_service.post(QStringLiteral("/api/order/check.asp"),
                          (m_demo.identity() + QLatin1String("&orderid=") + orderid).toLatin1());
}

void TestServiceOrderChanges::changes_data()
{
    QTest::addColumn<QString>("field"); // seprice or remark
    // Goes into the URL exactly as written, so the service decodes "+" as a blank and "%26" as
    // "&"; the remark row's stored value shows the outer blanks trimmed.
    QTest::addColumn<QString>("value"); // as it goes into the query
    QTest::addColumn<bool>("otherAccount");
    QTest::addColumn<QString>("msg");   // "" when taken
    QTest::addColumn<QString>("stored");

    QTest::newRow("sell price") << "seprice" << "52.5" << false << "" << "52.50";
    QTest::newRow("sell price with cents") << "seprice" << "0.99" << false << "" << "0.99";
    QTest::newRow("sell price not a number") << "seprice" << "5%D4%AA" << false << "销售价格格式不正确" << "";
    QTest::newRow("negative sell price") << "seprice" << "-3" << false << "销售价格格式不正确" << "";
    QTest::newRow("three decimals") << "seprice" << "1.005" << false << "销售价格格式不正确" << "";
    QTest::newRow("another account's order") << "seprice" << "9" << true << "订单不存在" << "";
    QTest::newRow("remark in Chinese, blanks around") << "remark" << "+%BA%C3+%26+" << false << "" << "好 &";
    QTest::newRow("remark of ten characters") << "remark" << "0123456789" << false << "" << "0123456789";
    QTest::newRow("remark too long") << "remark" << "01234567890" << false << "备注不能超过10个字符" << "";
    QTest::newRow("remark of another account's order") << "remark" << "x" << true << "订单不存在" << "";
}

void TestServiceOrderChanges::changes()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, otherAccount);
    QFETCH(QString, msg);
    QFETCH(QString, stored);

    const QString order = otherAccount ? m_otherOrder : m_order;
    // Always read from demo's own order, even in otherAccount rows, so a refusal is checked
    // against demo's value; after "sell price with cents" that value is "0.99".
    const QString before = tag(details(m_order), field);
    // %1 appears twice, so the field names both the endpoint and the query key, e.g.
    // /api/order/seprice.asp?...&seprice=52.5.
    const QByteArray reply = m_service.get(QStringLiteral("/api/order/%1.asp?%2&orderid=%3&history=0&%1=%4")
                                               .arg(field, m_demo.identity(), order, value));
    if (msg.isEmpty()) {
        QCOMPARE(tag(reply, QStringLiteral("status")), QStringLiteral("0"));
        QCOMPARE(tag(details(m_order), field), stored);
    } else {
        QCOMPARE(tag(reply, QStringLiteral("status")), QStringLiteral("1"));
        QCOMPARE(tag(reply, QStringLiteral("msg")), msg);
        QCOMPARE(tag(details(m_order), field), before);
    }
}

QTEST_GUILESS_MAIN(TestServiceOrderChanges)
#include "test_service_order_changes.moc"

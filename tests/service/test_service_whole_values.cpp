/*
 * Checks that the service tests each submitted value as a whole, so a lookup number, order number
 * or recharge account with an encoded line break (%0A) appended is refused with a message for that
 * field. Each row is a GET target with an {identity} placeholder. The test starts its own service
 * for each row, logs in, sends the target, and then confirms through information and balance that
 * neither the lookup count nor the balance moved.
 */
#include "ServiceTestHelpers.h"

#include <QTest>

using namespace ServiceTest;

// Values are checked whole: a value followed by a line break is not the value.
class TestServiceWholeValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesEndingInALineBreakAreRefused_data();
    void valuesEndingInALineBreakAreRefused();
};

void TestServiceWholeValues::valuesEndingInALineBreakAreRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("msg");
    // The shared order prefix, with the demo hash as paypass; each row appends a different
    // orderid, so one row's order number cannot clash with another's.
    const QString order = QStringLiteral("/api/order/submit.asp?{identity}&seprice=50.00&partner=0&paypass=%1"
                                         "&source=PC&ukey=")
                              .arg(DemoHash);
    QTest::newRow("number lookup") << "/api/order/mbcheck.asp?{identity}&mobile=13912345678%0A" << "号码格式不正确";
    QTest::newRow("order number")
        << order + "&orderid=ABC123%0A&shoptype=1&account=13912345678&amount=50" << "订单号格式不正确";
    QTest::newRow("phone to recharge")
        << order + "&orderid=ABC124&shoptype=1&account=13912345674%0A&amount=50" << "充值号码格式不正确";
    QTest::newRow("QQ number") << order + "&orderid=ABC125&shoptype=2&shopid=201&account=12345678%0A&amount=10"
                               << "充值帐号格式不正确";
    QTest::newRow("game account") << order + "&orderid=ABC126&shoptype=3&shopid=301&account=player%0A&amount=10"
                                  << "充值帐号格式不正确";
}

// Nothing is charged for a refused value: neither money nor a number lookup.
void TestServiceWholeValues::valuesEndingInALineBreakAreRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, msg);
    // A new process for each row, so every row starts from a count of 5 and a balance of 500.00.
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const QString information = QStringLiteral("/api/user/information.asp?") + demo.identity();
    const QByteArray reply = service.get(target.replace(QLatin1String("{identity}"), demo.identity()));
    QCOMPARE(tag(reply, "msg"), msg);
    // The refused value must not use up a number lookup, so qcount stays at its starting 5.
    QCOMPARE(tag(service.get(information), "qcount"), QString("5"));
    QCOMPARE(tag(service.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance"),
             QString("500.00"));
}

QTEST_GUILESS_MAIN(TestServiceWholeValues)
#include "test_service_whole_values.moc"

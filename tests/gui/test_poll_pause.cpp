// The order poll's pause between two settled orders is a nested loop like
// any other: unloading the windows ("切换帐号", "退出系统") ends it, and the
// pass stops there instead of going on asking under windows being closed.

#include "ServiceFixture.h"

#include "core/OrderRecord.h"
#include "net/GbkCodec.h"
#include "net/Reply.h"
#include "orders/OrderListModel.h"
#include "orders/OrderPoll.h"

#include <QTimer>

class TestPollPause : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup() { stopService(m_service); }

    void pauseIsARegisteredLoop();
    void unloadingEndsThePass();

private:
    // Two orders the service has settled, in the list as the submission puts them.
    FormMain &withTwoSettledOrders(Client &client);
    int checks() { return int(sentTo(*m_service, OrderPoll::CheckPath).size()); }

    std::unique_ptr<ServiceProcess> m_service;
};

void TestPollPause::init()
{
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
}

FormMain &TestPollPause::withTwoSettledOrders(Client &client)
{
    FormMain &main = client.openLoggedIn();
    const Session &session = client.session();
    for (const QString &orderId : {QStringLiteral("20261213090000000001"), QStringLiteral("20261213090000000002")}) {
        const QString reply = Gbk::decode(m_service->get(
            QStringLiteral("/api/order/submit.asp?userid=%1&token=%2&orderid=%3&shoptype=1&account=13912345678"
                           "&amount=50&seprice=50.00&partner=0&paypass=%4&source=PC&mac=0123456789ABCDEF&ukey=")
                .arg(session.SessionUserId, session.SessionToken, orderId, DemoPasswordHash)));
        OrderRecord order;
        order.orderid = orderId;
        order.account = QStringLiteral("13912345678");
        order.operators = QStringLiteral("上海移动");
        order.parvalue = QStringLiteral("50");
        auto &orders = client.folder.context.orderList;
        orders->addSubmittedOrder(order);
        orders->acceptOrder(orderId, TagValue(reply, QStringLiteral("operator")).value_or(QString()),
                            TagValue(reply, QStringLiteral("tranid")).value_or(QString()));
        m_service->admin(QStringLiteral("orders/status?orderid=%1&status=2").arg(orderId));
    }
    m_service->clearRequests();
    return main;
}

void TestPollPause::pauseIsARegisteredLoop()
{
    Client client(*m_service);
    OrderPoll &poll = *withTwoSettledOrders(client).orderList()->poll();
    int loopsDuringPause = -1;
    QTimer::singleShot(OrderPoll::RowSpacingMs / 2, [&] { loopsDuringPause = NestedLoops::running(); });
    poll.OrderPollTicks = 1;
    poll.onTimerOrder();
    QCOMPARE(loopsDuringPause, 1);
    // Without an unloading, the pass read both orders.
    QCOMPARE(checks(), 2);
}

void TestPollPause::unloadingEndsThePass()
{
    Client client(*m_service);
    OrderPoll &poll = *withTwoSettledOrders(client).orderList()->poll();
    bool unloaded = false;
    QTimer::singleShot(OrderPoll::RowSpacingMs / 2, [&] { NestedLoops::endAll([&unloaded] { unloaded = true; }); });
    poll.OrderPollTicks = 1;
    poll.onTimerOrder();
    // The pause ended: the second order was not asked about ...
    QCOMPARE(checks(), 1);
    QVERIFY(!poll.passRunning());
    // ... and the unloading went on only once the pass had returned.
    QVERIFY(!unloaded);
    finishUnloading();
    QVERIFY(unloaded);
}

QTEST_MAIN(TestPollPause)
#include "test_poll_pause.moc"

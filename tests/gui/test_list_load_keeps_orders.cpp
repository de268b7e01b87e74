// An order confirmed while the order list is being loaded: the load, asked
// before the order existed, does not take its row away, whether it is the
// login's, the one after "切换帐号" or a later one. The row gets its answer and
// stays in the poll; a load that knows the order shows the service's row.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "app/FormTray.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "recharge/Submission.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

const QString kListPath = QStringLiteral("/api/order/list.asp");

Submission::NumberOrder phoneOrder()
{
    Submission::NumberOrder order;
    order.fields = {QStringLiteral("13912345678"), QStringLiteral("上海移动"), true,
                    {QStringLiteral("49.50"), QStringLiteral("49.50")}};
    order.amount = QStringLiteral("50");
    order.channel = QStringLiteral("1");
    return order;
}

int rowsOf(const OrderListModel &rows, const QString &orderId)
{
    int found = 0;
    for (int row = 0; row < rows.rowCount(); ++row)
        found += rows.cell(row, OrderListModel::OrderId) == orderId;
    return found;
}

} // namespace

class TestListLoadKeepsOrders : public QObject
{
    Q_OBJECT

public:
    enum class Load { Login, ChangeAccount, Reload };
    Q_ENUM(Load)

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup() { stopService(m_service); }

    void orderConfirmedDuringTheLoadStays_data();
    void orderConfirmedDuringTheLoadStays();

private:
    // Runs action once, as soon as the service has been asked for path.
    void whenAsked(const QString &path, const std::function<void()> &action);

    std::unique_ptr<ServiceProcess> m_service;
};

void TestListLoadKeepsOrders::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    // Orders stay pending, so the poll keeps asking about them.
    QVERIFY(m_service->start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
    m_service->admin(QStringLiteral("notices?today=0"));
}

void TestListLoadKeepsOrders::whenAsked(const QString &path, const std::function<void()> &action)
{
    const qsizetype before = sentTo(*m_service, path).size();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, path, before, action] {
        if (sentTo(*m_service, path).size() <= before)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(20);
}

void TestListLoadKeepsOrders::orderConfirmedDuringTheLoadStays_data()
{
    QTest::addColumn<Load>("load");
    QTest::newRow("the login's") << Load::Login;
    QTest::newRow("after 切换帐号") << Load::ChangeAccount;
    QTest::newRow("a later one") << Load::Reload;
}

void TestListLoadKeepsOrders::orderConfirmedDuringTheLoadStays()
{
    QFETCH(Load, load);
    Client client(*m_service);
    FormMain &main = client.openLoggedIn();
    OrderListModel &rows = *main.orderList()->model();
    Submission &submission = *main.findChild<Submission *>();

    // The list answers late, and the order's answer later still.
    m_service->admin(QStringLiteral("faults?path=/api/order/list.asp&kind=slow&delay_ms=1500"));
    m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=slow&delay_ms=2500"));
    ShownDialog shown;
    QString orderId;
    whenAsked(kListPath, [&] {
        answerNextDialog(shown);
        if (submission.submitPhoneCredit(phoneOrder()))
            orderId = rows.cell(0, OrderListModel::OrderId);
    });
    switch (load) {
    case Load::Login:
        QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
        break;
    case Load::ChangeAccount: {
        main.formTray()->MenuChange->trigger();
        auto *dialog = static_cast<FormLogin *>(openForm(QStringLiteral("FormLogin")));
        QVERIFY(dialog);
        dialog->LoginName->setText(QStringLiteral("demo"));
        dialog->PassWord->setText(QStringLiteral("123456"));
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        break;
    }
    case Load::Reload:
        client.folder.context.orderList->LoadOrderList(QString(), QString());
        break;
    }
    QVERIFY(shown.opened);
    QVERIFY(!orderId.isEmpty());

    // The load has come: the row is still there, pending, and its answer finds it.
    QCOMPARE(rowsOf(rows, orderId), 1);
    QCOMPARE(rows.cell(0, OrderListModel::OrderId), orderId);
    QVERIFY(rows.pendingOrders().contains(orderId));
    QTRY_VERIFY_WITH_TIMEOUT(!rows.cell(rows.findOrder(orderId), OrderListModel::TranId).isEmpty(), 10000);

    // A load that knows the order shows it once, as the service has it.
    client.folder.context.orderList->LoadOrderList(QString(), QString());
    QCOMPARE(rowsOf(rows, orderId), 1);
    QVERIFY(rows.pendingOrders().contains(orderId));
    QVERIFY(!rows.cell(rows.findOrder(orderId), OrderListModel::TranId).isEmpty());
}

QTEST_MAIN(TestListLoadKeepsOrders)
#include "test_list_load_keeps_orders.moc"

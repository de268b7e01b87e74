// Failures the agent is told of instead of seeing nothing: a session the
// service ended (on the order poll, the number lookup, the balance), a
// service that cannot be reached (lookups, product lists), a product list
// answered for a QQ type the agent has left, the service number of an order
// whose answer never came, and a balance nobody provides.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "core/EndedSession.h"
#include "net/Down.h"
#include "orders/OrderListModel.h"
#include "orders/OrderPoll.h"
#include "orders/OrderStatus.h"
#include "recharge/CatalogueFailure.h"
#include "recharge/FlowFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"
#include "recharge/Submission.h"
#include "ui/ClickableLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {
// The service path for submitted orders. submitOrder waits for a request on it, and
// pollGivesUnansweredOrderItsNumber cuts off its answer.
const QString kSubmitPath = QStringLiteral("/api/order/submit.asp");

// The login dialog is counted, not opened; the rest goes to the main window.
struct LoginDialogs : StandIn<WindowOpener, MainWindowRoles>
{
    using StandIn::StandIn;
    // Each call only raises the count. endedSessionAskedOnce can then check how the answer to the
    // login question was followed: 1 after Yes, 0 after No.
    void showLoginDialog() override { ++opened; }
    int opened = 0;
};

// Gives the texts of all message boxes recorded since the last clearRecords, in order. Tests
// compare the whole list, so an extra or repeated message fails the comparison.
QStringList texts()
{
    QStringList shown;
    for (const MessageBox::Record &record : MessageBox::records())
        shown << record.text;
    return shown;
}

// Gives every entry of a combo box in order. replyForLeftQQTypeDropped uses it to check that the
// product list is entry for entry the same after the late reply.
QStringList items(const QComboBox &list)
{
    QStringList all;
    for (int i = 0; i < list.count(); ++i)
        all << list.itemText(i);
    return all;
}
} // namespace

// These are the three requests that can meet an ended session. Q_DECLARE_METATYPE lets
// QTest::addColumn and QFETCH carry them in data rows.
enum class Call { Poll, Lookup, Balance };
Q_DECLARE_METATYPE(Call)

class TestFailuresTold : public QObject
{
    Q_OBJECT

private slots:
    // Message boxes stay scripted for the whole test case, so their records can be read back and
    // their answers set with setNextAnswer.
    void initTestCase() { MessageBox::setScripted(true); }
    // Each test starts with no recorded messages and a newly started service, so faults and
    // settled orders set through admin belong to that test alone.
    void init();
    void cleanup();

    void endedSessionAskedOnce_data();
    void endedSessionAskedOnce();
    void loginAgainKeepsPolling();
    void unreachableServiceSaid_data();
    void unreachableServiceSaid();
    void replyForLeftQQTypeDropped();
    void pollGivesUnansweredOrderItsNumber();
    void noBalanceProviderRefuses();

private:
    FormMain &loggedIn();
    // A phone-credit order of 13912345678 through the frame; its order number.
    QString submitOrder(FormMain &main);
    void call(FormMain &main, Call which);
    void pass(FormMain &main);

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
};

void TestFailuresTold::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

// The client is reset before the service is stopped, so it never outlives the service it was
// opened against.
void TestFailuresTold::cleanup()
{
    m_client.reset();
    stopService(m_service);
}

FormMain &TestFailuresTold::loggedIn()
{
    // m_client keeps the Client, and the window it opened, alive after this call, since the
    // returned reference comes from it.
    m_client = std::make_unique<Client>(*m_service);
    FormMain &main = m_client->openLoggedIn();
    main.show();
    return main;
}

QString TestFailuresTold::submitOrder(FormMain &main)
{
    PhoneCreditFrame &phone = *main.recharge().phone;
    // The number is typed, then focus moves from Mobile to ComboAmount. The wait below treats
    // amounts appearing in ComboAmount as the sign that the lookup has answered.
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    if (!QTest::qWaitFor([&] { return phone.ComboAmount->count() > 0; }))
        qWarning("the number was not looked up");
    // The confirmation that CommandMb opens is answered in advance, so the click goes straight on
    // to the submission.
    ShownDialog shown;
    answerNextDialog(shown);
    phone.CommandMb->click();
    // The wait ends only when the service holds exactly one submission and Down1 has no read left
    // open.
    if (!QTest::qWaitFor([&] { return sentTo(*m_service, kSubmitPath).size() == 1 && main.Down1->outstandingReads() == 0; }))
        qWarning("the order was not sent");
    // The order number is cut out of the query. For a query ending in orderid=A1&x=2, section
    // after "&orderid=" gives A1&x=2, and section before the next '&' gives A1.
    return sentTo(*m_service, kSubmitPath).constFirst().query.section(QLatin1String("&orderid="), 1).section('&', 0, 0);
}

void TestFailuresTold::call(FormMain &main, Call which)
{
    switch (which) {
    case Call::Poll:
        pass(main);
        break;
    case Call::Lookup:
        // This is a different number from the one ordered, and lookUp is called directly, with no
        // focus change.
        main.recharge().phone->Mobile->setText(QStringLiteral("13800138000"));
        main.recharge().phone->lookUp();
        break;
    case Call::Balance:
        main.accountPanel().RefreshBalance();
        break;
    }
}

void TestFailuresTold::pass(FormMain &main)
{
    OrderPoll &poll = *main.orderList()->poll();
    // OrderPollTicks is set to 1 before the timer slot is called by hand. The tests rely on such a
    // call sending a poll at once.
    poll.OrderPollTicks = 1;
    poll.onTimerOrder();
}

void TestFailuresTold::endedSessionAskedOnce_data()
{
    // Each row names the call that meets the ended session first, and the answer given to the
    // login question it raises.
    QTest::addColumn<Call>("first");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::newRow("the poll, log in again") << Call::Poll << MessageBox::Yes;
    QTest::newRow("the lookup, not now") << Call::Lookup << MessageBox::No;
    QTest::newRow("the balance, log in again") << Call::Balance << MessageBox::Yes;
}

// Whichever call finds the session ended asks first; the others ask nothing more.
void TestFailuresTold::endedSessionAskedOnce()
{
    QFETCH(Call, first);
    QFETCH(MessageBox::Answer, answer);
    FormMain &main = loggedIn();
    const QString orderId = submitOrder(main);
    LoginDialogs dialogs(m_client->folder.context.windows);
    dialogs.main = &main;
    // Messages from logging in and ordering are cleared, so the check below sees only what the
    // ended session brought.
    MessageBox::clearRecords();
    // Replacing the token leaves the client with a session the service no longer knows.
    m_client->session().SessionToken = QStringLiteral("ended");
    MessageBox::setNextAnswer(answer);

    call(main, first);
    // The first call runs once more among the others, so even the same call must not ask again.
    for (Call other : {Call::Poll, Call::Lookup, Call::Balance})
        call(main, other);

    // Exactly one message appears, and it is the login question, whichever call came first.
    QCOMPARE(texts(), QStringList(EndedSession::LoginQuestion));
    QCOMPARE(MessageBox::records().constFirst().icon, MessageBox::Question);
    QCOMPARE(MessageBox::records().constFirst().title, QStringLiteral("提示"));
    QCOMPARE(dialogs.opened, answer == MessageBox::Yes ? 1 : 0);
    // The order stays as it was, waiting for the next session's poll.
    const OrderListModel &rows = *main.orderList()->model();
    QVERIFY(rows.findOrder(orderId) >= 0);
    // The order must still be pending: the poll that failed on the session may not settle or fail
    // it.
    QVERIFY(OrderStatus::isPending(rows.cell(rows.findOrder(orderId), OrderListModel::Status)));
}

void TestFailuresTold::loginAgainKeepsPolling()
{
    FormMain &main = loggedIn();
    const QString orderId = submitOrder(main);
    m_client->session().SessionToken = QStringLiteral("ended");
    MessageBox::setNextAnswer(MessageBox::No);
    pass(main);
    QCOMPARE(texts(), QStringList(EndedSession::LoginQuestion));

    // The demo account logs in again on the same main window; Login returning "0" is taken as
    // success.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    // The service settles its orders, so the next poll has a final status to report.
    m_service->admin(QStringLiteral("orders/settle"));
    MessageBox::clearRecords();
    pass(main);

    const OrderListModel &rows = *main.orderList()->model();
    const int row = rows.findOrder(orderId);
    QVERIFY(row >= 0);
    QVERIFY2(!OrderStatus::isPending(rows.cell(row, OrderListModel::Status)),
             qPrintable(rows.cell(row, OrderListModel::Status)));
    // No message this time: the new session's poll goes through without asking again.
    QVERIFY(MessageBox::records().isEmpty());
}

void TestFailuresTold::unreachableServiceSaid_data()
{
    // tab is the index in TabStrip1: 0 for phone credit, 1 for QQ, 3 for data packs. These match
    // the branches below.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("told");
    QTest::newRow("phone number lookup") << 0 << "/api/item/mbdetail.asp" << CatalogueFailure::NumberUnreachable;
    QTest::newRow("data-pack number lookup") << 3 << "/api/item/mbdetail.asp" << CatalogueFailure::NumberUnreachable;
    QTest::newRow("QQ products") << 1 << "/api/item/hotlist.asp" << CatalogueFailure::ProductsUnreachable;
}

void TestFailuresTold::unreachableServiceSaid()
{
    QFETCH(int, tab);
    QFETCH(QString, path);
    QFETCH(QString, told);
    FormMain &main = loggedIn();
    RechargePanel &panel = main.recharge();
    panel.TabStrip1->setCurrentIndex(tab);
    // This sets a drop fault on the one path under test. count gives how many requests on it meet
    // the fault.
    m_service->admin(QStringLiteral("faults?kind=drop&count=5&path=") + path);

    QLabel *attribution = nullptr;
    if (tab == 1) {
        // setCurrentIndex alone does not emit activated, so it is emitted by hand to make the
        // frame ask for the type's product list.
        panel.qq.build()->ComboType->setCurrentIndex(1);
        emit panel.qq.build()->ComboType->activated(1);
    } else {
        NumberField *field = tab == 0 ? panel.phone->Mobile : panel.flow.build()->FlowAccount;
        attribution = tab == 0 ? panel.phone->Attribution : panel.flow.build()->Attribution2;
        QTest::keyClicks(field, QStringLiteral("13800138000"));
        field->setFocus(Qt::MouseFocusReason);
        (tab == 0 ? static_cast<QWidget *>(panel.phone->ComboAmount) : panel.flow.build()->FlowAmount)
            ->setFocus(Qt::MouseFocusReason);
    }
    // QTRY_COMPARE waits until the failure has been told, and requires it to be the only message.
    QTRY_COMPARE(texts(), QStringList(told));
    QCOMPARE(MessageBox::records().constFirst().icon, MessageBox::Critical);
    QCOMPARE(MessageBox::records().constFirst().title, QStringLiteral("失败"));
    // Only the number lookups have an attribution label, and after the failed lookup it must be
    // empty.
    if (attribution)
        QCOMPARE(attribution->text(), QString());
}

// The agent picks QQ服务 while the list of Q币Q点 is still on its way: the
// late list does not take the place of the one chosen.
void TestFailuresTold::replyForLeftQQTypeDropped()
{
    FormMain &main = loggedIn();
    RechargePanel &panel = main.recharge();
    panel.TabStrip1->setCurrentIndex(1);
    QQFrame &qq = *panel.qq.build();
    qq.ComboType->setCurrentIndex(1);
    emit qq.ComboType->activated(1);
    const QStringList services = items(*qq.ComboPid);
    QVERIFY(!services.isEmpty());

    // From here on, each product-list answer is held back for one second.
    m_service->admin(QStringLiteral("faults?kind=slow&delay_ms=1000&path=/api/item/hotlist.asp"));
    // At 300 ms, while the list for index 0 is still held back, the timer picks index 1 again. The
    // index-0 list then comes in for a type already left.
    QTimer::singleShot(300, this, [&qq] {
        qq.ComboType->setCurrentIndex(1);
        emit qq.ComboType->activated(1);
    });
    qq.ComboType->setCurrentIndex(0);
    emit qq.ComboType->activated(0);
    QTest::qWait(100);

    // The late reply must leave both the chosen type and its product list as they were.
    QCOMPARE(qq.ComboType->currentIndex(), 1);
    QCOMPARE(items(*qq.ComboPid), services);
}

// The submission's answer was cut off; the poll's reply names the order's
// service number, which the complaint and the details need.
void TestFailuresTold::pollGivesUnansweredOrderItsNumber()
{
    FormMain &main = loggedIn();
    // The submission reaches the service but its answer is cut off, so the order row has no
    // service number yet.
    m_service->admin(QStringLiteral("faults?kind=cut&path=") + kSubmitPath);
    const QString orderId = submitOrder(main);
    const OrderListModel &rows = *main.orderList()->model();
    QVERIFY(rows.findOrder(orderId) >= 0);
    QCOMPARE(rows.cell(rows.findOrder(orderId), OrderListModel::TranId), QString());

    pass(main);

    const QString tranId = rows.cell(rows.findOrder(orderId), OrderListModel::TranId);
    // The check expects an eight-digit number above zero, such as 12345678. toLongLong gives 0 for
    // text that is not a number, so letters fail too.
    QVERIFY2(tranId.size() == 8 && tranId.toLongLong() > 0, qPrintable(tranId));
}

// A submission whose context has no balance provider refuses the order as
// it would with an empty account, rather than letting it through unchecked.
void TestFailuresTold::noBalanceProviderRefuses()
{
    ClientFolder folder;
    // The session has a user id, and the next check confirms that the context has no balance
    // provider at all.
    folder.context.session.SessionUserId = QStringLiteral("10001");
    folder.context.session.VardoBindState = QStringLiteral("0");
    QVERIFY(!folder.context.balance.provided());
    QWidget owner;
    Down down;
    Submission submission(folder.context, down, &owner);
    Submission::NumberOrder order;
    order.fields = {QStringLiteral("13912345678"), QStringLiteral("江苏移动"), true,
                    {QStringLiteral("9.98"), QStringLiteral("9.98")}};
    order.amount = QStringLiteral("10");
    order.channel = QStringLiteral("0");
    ShownDialog shown;
    answerNextDialog(shown, QString()); // closed unconfirmed, should it open

    QVERIFY(!submission.submitPhoneCredit(order));
    QVERIFY(!shown.opened);
    QCOMPARE(texts(), QStringList(QStringLiteral("账户余额可能不足,请先储值!")));
    // The refusal comes before any dialog and any request: down has no read outstanding.
    QCOMPARE(down.outstandingReads(), 0);
}

QTEST_MAIN(TestFailuresTold)
#include "test_failures_told.moc"

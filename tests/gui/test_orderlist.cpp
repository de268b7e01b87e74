// The order list against the reference service: loading after login and by
// day, the rows the submission puts in, the poll with its mapping, sounds and
// rhythm, its safety while the list or the session changes under it, and the
// list's balloon, menu and double click.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "core/EndedSession.h"
#include "orders/FailureBalloon.h"
#include "orders/FormCalendar.h"
#include "orders/FormDetail.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderListView.h"
#include "orders/OrderPoll.h"
#include "orders/OrderSearch.h"
#include "net/GbkCodec.h"
#include "net/Reply.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "recharge/SubmitReplies.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// Plays nothing and keeps every source it is asked to play, in order. loggedIn installs it, so the
// sound helper may cast to it only after loggedIn has run.
struct RecordingSound final : SoundPlayer
{
    QStringList played;
    void play(const QString &source) override { played << source; }
};

const QString kListPath = QStringLiteral("/api/order/list.asp");
const QString kHistoryPath = QStringLiteral("/api/order/listhis.asp");
const QString kCheckPath = QStringLiteral("/api/order/check.asp");
// The built-in sounds, played when the agent has set no file of their own.
const QString kSuccessSound = QStringLiteral(":/sounds/success.wav");
const QString kFailSound = QStringLiteral(":/sounds/fail.wav");

} // namespace

class TestOrderListWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup();

    void listAfterLogin();
    void loadByDay_data();
    void loadByDay();
    void refusedLoadEmptiesList();
    void submittedRows();
    void pollMapping_data();
    void pollMapping();
    void pollLeavesRowOnRefusal_data();
    void pollLeavesRowOnRefusal();
    void pollRhythm();
    void sounds_data();
    void sounds();
    void passFindsRowsByOrderNumber_data();
    void passFindsRowsByOrderNumber();
    void passEnds_data();
    void passEnds();
    void noSecondPassAtOnce();
    void failureBalloon();
    void balloonGivesWayToWindows();
    void balloonGivesWayToTheSearchPanel();
    void unansweredOrder();
    void menuEnabling();
    void doubleClickReorders();

private:
    // Installs the recording sound and turns both safety info and sounds on before opening the
    // window. It then logs in as demo and forgets the login's own list request. A login that does
    // not return "0" ends the run.
    FormMain &loggedIn(Client &client);
    // An order accepted by the service and put into the list as the submission does.
    QString submit(Client &client, const QString &account);
    // Sets an order's status code through the service's admin interface. The codes are 0
    // submitted, 1 recharging, 2 success, 3 failure, 4 partly done, and anything else is unknown.
    void setStatus(const QString &orderId, int status);
    // Sets the tick counter to 1 so that the next onTimerOrder runs a pass at once, without
    // waiting for the second timer tick.
    void runPass(FormMain &main);
    // Holds back the service's next check.asp answer for delayMs, once only. Timers queued
    // meanwhile fire while the pass waits for it.
    void slowNextCheck(int delayMs);
    RecordingSound &sound(Client &client) { return static_cast<RecordingSound &>(*client.folder.context.sound); }

    static OrderListModel &model(FormMain &main) { return *main.orderList()->model(); }
    static QStringList statuses(FormMain &main);
    // findOrder returns -1 when no row has that order number.
    static int rowOf(FormMain &main, const QString &orderId) { return model(main).findOrder(orderId); }

    std::unique_ptr<ServiceProcess> m_service;
    int m_orderCounter = 0;
};

void TestOrderListWindow::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    // Submitted orders stay pending until a test sets their outcome.
    QVERIFY(m_service->start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
    // Sets today's notices on the service to zero through its admin interface, before any client
    // logs in.
    m_service->admin(QStringLiteral("notices?today=0"));
}

void TestOrderListWindow::cleanup()
{
    stopService(m_service);
    Clock::setNow(QDateTime());
}

FormMain &TestOrderListWindow::loggedIn(Client &client)
{
    client.folder.context.sound = std::make_unique<RecordingSound>();
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    client.folder.set(IniKey::PlaySound, QStringLiteral("1"));
    FormMain &main = client.open();
    if (main.login()->Login(QStringLiteral("demo"), DemoPasswordHash) != QLatin1String("0"))
        qFatal("demo login failed");
    m_service->clearRequests();
    return main;
}

QString TestOrderListWindow::submit(Client &client, const QString &account)
{
    const Session &session = client.session();
    // Six padded digits after "201612120900", so the first call gives "201612120900000001".
    const QString orderId = QStringLiteral("201612120900%1").arg(++m_orderCounter, 6, 10, QLatin1Char('0'));
    const QString reply = Gbk::decode(m_service->get(
        QStringLiteral("/api/order/submit.asp?userid=%1&token=%2&orderid=%3&shoptype=1&account=%4&amount=50"
                       "&seprice=50.00&partner=0&paypass=%5&source=PC&mac=0123456789ABCDEF&ukey=")
            .arg(session.SessionUserId, session.SessionToken, orderId, account, DemoPasswordHash)));
    auto &orders = client.folder.context.orderList;
    OrderRecord order;
    order.orderid = orderId;
    order.account = account;
    order.operators = QStringLiteral("上海移动");
    order.parvalue = QStringLiteral("50");
    // The row first goes in as submitted and is then accepted with the operator and tranid from
    // the reply, in the same order the submission uses. A missing tag fills in an empty string.
    orders->addSubmittedOrder(order);
    orders->acceptOrder(orderId, TagValue(reply, QStringLiteral("operator")).value_or(QString()),
                      TagValue(reply, QStringLiteral("tranid")).value_or(QString()));
    // The submit request is forgotten, so the checks count only poll requests.
    m_service->clearRequests();
    return orderId;
}

void TestOrderListWindow::setStatus(const QString &orderId, int status)
{
    // The outcome is stored on the service only. The list learns of it at the next pass.
    m_service->admin(QStringLiteral("orders/status?orderid=%1&status=%2").arg(orderId).arg(status));
}

void TestOrderListWindow::runPass(FormMain &main)
{
    OrderPoll &poll = *main.orderList()->poll();
    poll.OrderPollTicks = 1;
    poll.onTimerOrder();
}

void TestOrderListWindow::slowNextCheck(int delayMs)
{
    // count=1 slows only the first check.asp answer. Every later check answers at once.
    m_service->admin(QStringLiteral("faults?path=%1&kind=slow&delay_ms=%2&count=1").arg(kCheckPath).arg(delayMs));
}

QStringList TestOrderListWindow::statuses(FormMain &main)
{
    // The status column from top to bottom, used to prove that rows other than the one polled did
    // not change.
    QStringList texts;
    for (int row = 0; row < model(main).rowCount(); ++row)
        texts << model(main).cell(row, OrderListModel::Status);
    return texts;
}

void TestOrderListWindow::listAfterLogin()
{
    // loggedIn is not used here, so the request that the login itself sent is still counted below.
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));

    const QList<SentRequest> sent = sentTo(*m_service, kListPath);
    // Logging in loads the list with exactly one POST.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("POST"));
    const QDate today = QDate::currentDate();
    // The range runs from yesterday at 00:00:00 to today at 23:59:59, with ':' escaped as %3A and
    // the blank as '+'. On 2016-12-02 it reads
    // starttime=2016-12-01+00%3A00%3A00&endtime=2016-12-02+23%3A59%3A59.
    const QString body = QLatin1String("userid=") + client.session().SessionUserId + QLatin1String("&token=")
        + loggedSecret(client.session().SessionToken) + QLatin1String("&pagesize=2000&account=&starttime=")
        + today.addDays(-1).toString(Qt::ISODate) + QLatin1String("+00%3A00%3A00&endtime=")
        + today.toString(Qt::ISODate) + QLatin1String("+23%3A59%3A59");
    QCOMPARE(QString::fromLatin1(sent[0].body), body);

    // The demo world has three orders of today and four of yesterday, newest first.
    OrderListModel &rows = model(main);
    QCOMPARE(rows.rowCount(), 7);
    int failed = -1;
    // The failed order's row depends on how the list sorts, so it is found by its account.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cell(row, OrderListModel::Account) == QStringLiteral("13012345674"))
            failed = row;
    }
    QVERIFY(failed >= 0);
    QCOMPARE(rows.cell(failed, OrderListModel::Account), QStringLiteral("13012345674"));
    QCOMPARE(rows.cell(failed, OrderListModel::Product), QStringLiteral("上海联通"));
    QCOMPARE(rows.cell(failed, OrderListModel::FaceValue), QStringLiteral("30"));
    QCOMPARE(rows.cell(failed, OrderListModel::Status), QStringLiteral("失败"));
    QCOMPARE(rows.cell(failed, OrderListModel::FailReason), QStringLiteral("运营商系统繁忙,充值失败,款项已退回"));
    QVERIFY(!rows.cell(failed, OrderListModel::TranId).isEmpty());
    // The time cell starts with today's month and day, as in "12/02 ".
    QCOMPARE(rows.cell(failed, OrderListModel::Time).left(6), today.toString(QStringLiteral("MM/dd ")));
    // Failed statuses are drawn in red, (217,16,16).
    QCOMPARE(rows.data(rows.index(failed, OrderListModel::Status), Qt::ForegroundRole).value<QColor>(),
             QColor(217, 16, 16));
    QCOMPARE(main.ListView1->accessibleName(), QStringLiteral("订单列表"));
    // The order number is kept in a hidden column. Other checks still read it from the model.
    QVERIFY(main.ListView1->isColumnHidden(OrderListModel::OrderId));
    QVERIFY(!main.ListView1->isColumnHidden(OrderListModel::Time));
}

void TestOrderListWindow::loadByDay_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rows");

    // The demo world: one order two days back, two three days back, one four days back.
    QTest::newRow("two days back: recent store") << 2 << kListPath << 2;
    QTest::newRow("three days back: history") << 3 << kHistoryPath << 2;
    QTest::newRow("four days back: history") << 4 << kHistoryPath << 1;
}

void TestOrderListWindow::loadByDay()
{
    QFETCH(int, daysBack);
    QFETCH(QString, path);
    QFETCH(int, rows);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    const QString day = QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate);
    // A day given as yyyy-MM-dd loads just that one day, here filtered to the number "13".
    client.folder.context.orderList->LoadOrderList(QStringLiteral("13"), day);

    const QList<SentRequest> sent = sentTo(*m_service, path);
    QCOMPARE(sent.size(), 1);
    // Start and end fall on the same day, from 00:00:00 to 23:59:59.
    QCOMPARE(QString::fromLatin1(sent[0].body),
             QLatin1String("userid=") + client.session().SessionUserId + QLatin1String("&token=")
                 + loggedSecret(client.session().SessionToken) + QLatin1String("&pagesize=2000&account=13&starttime=") + day
                 + QLatin1String("+00%3A00%3A00&endtime=") + day + QLatin1String("+23%3A59%3A59"));
    // The number filter is exact: no demo order is for the number "13".
    QCOMPARE(model(main).rowCount(), 0);

    // The same day without the filter lists every order of that day.
    client.folder.context.orderList->LoadOrderList(QString(), day);
    QCOMPARE(model(main).rowCount(), rows);
}

// A refused load empties the list like any failed one, and asks once to log
// in again, so that the empty list is not read as "no orders".
void TestOrderListWindow::refusedLoadEmptiesList()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    QVERIFY(model(main).rowCount() > 0);
    // A token the service never issued, so the next loads are refused as an ended session.
    client.session().SessionToken = QStringLiteral("0123456789abcdef0123456789abcdef");
    MessageBox::clearRecords();
    // The agent declines logging in again, so the session stays ended for the second load.
    MessageBox::setNextAnswer(MessageBox::No);
    client.folder.context.orderList->LoadOrderList(QString(), QString());
    client.folder.context.orderList->LoadOrderList(QString(), QString());
    // Both loads emptied the list, including the rows that were there after login.
    QCOMPARE(model(main).rowCount(), 0);
    // Two refused loads raise only one question.
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().constFirst().text, EndedSession::LoginQuestion);
}

void TestOrderListWindow::submittedRows()
{
    // A fixed clock makes the time cell of new rows predictable: "12/02 09:05".
    Clock::setNow(QDateTime(QDate(2016, 12, 2), QTime(9, 5, 30)));
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    auto &orders = client.folder.context.orderList;
    const int loaded = model(main).rowCount();

    OrderRecord order;
    order.orderid = QStringLiteral("201612020905301234");
    order.account = QStringLiteral("13912345678");
    order.operators = QStringLiteral("上海移动");
    order.parvalue = QStringLiteral("50");
    orders->addSubmittedOrder(order);
    order.orderid = QStringLiteral("201612020905305678");
    // The same record with another number. Each submitted order gets its own row.
    orders->addSubmittedOrder(order);

    OrderListModel &rows = model(main);
    QCOMPARE(rows.rowCount(), loaded + 2);
    // Submitted rows go to the top, newest first, so the second one added is row 0.
    QCOMPARE(rows.cell(0, OrderListModel::OrderId), QStringLiteral("201612020905305678"));
    QCOMPARE(rows.cell(1, OrderListModel::Status), QStringLiteral("已提交"));
    QCOMPARE(rows.cell(1, OrderListModel::Time), QStringLiteral("12/02 09:05"));
    // The account of a submitted row is drawn in (59,105,155).
    QCOMPARE(rows.data(rows.index(1, OrderListModel::Account), Qt::ForegroundRole).value<QColor>(),
             QColor(59, 105, 155));

    // The order is found by its number, so accepting it fills row 1's product and tranid and
    // leaves row 0 alone.
    orders->acceptOrder(QStringLiteral("201612020905301234"), QStringLiteral("上海移动快充"), QStringLiteral("777"));
    QCOMPARE(rows.cell(1, OrderListModel::Product), QStringLiteral("上海移动快充"));
    QCOMPARE(rows.cell(1, OrderListModel::TranId), QStringLiteral("777"));
    QCOMPARE(rows.cell(0, OrderListModel::TranId), QString());

    orders->removeOrder(QStringLiteral("201612020905305678"));
    // An unknown number removes nothing.
    orders->removeOrder(QStringLiteral("no such order"));
    QCOMPARE(rows.rowCount(), loaded + 1);
    QCOMPARE(rows.cell(0, OrderListModel::OrderId), QStringLiteral("201612020905301234"));

    // Sets the tick counter to 1, so the poll runs at the very next tick.
    orders->pollAtNextTick();
    QCOMPARE(main.orderList()->poll()->OrderPollTicks, qint16(1));

    // Closing the window takes the entry points with it.
    UnloadForms(QString(), QString());
    // UnloadForms leaves the deletion to the event loop. Posted deferred deletes are flushed here
    // because no loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(client.main.isNull());
    // With the main window gone, the order list and the balance are no longer provided through the
    // context.
    QVERIFY(!orders.provided() && !client.folder.context.balance.provided());
}

void TestOrderListWindow::pollMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QStringList>("played");
    // balanceSooner: after a failed or partly done order the balance refresh is brought forward,
    // with BalanceTicks set to 9.
    QTest::addColumn<bool>("balanceSooner");
    QTest::addColumn<QString>("reason");
    // pollsAgain: only codes 0 and 1 keep the row among those asked about at later passes.
    QTest::addColumn<bool>("pollsAgain");

    QTest::newRow("submitted") << 0 << QStringLiteral("已提交") << QColor() << QStringList() << false << QString()
                               << true;
    QTest::newRow("recharging") << 1 << QStringLiteral("充值中") << QColor() << QStringList() << false << QString()
                                << true;
    QTest::newRow("success") << 2 << QStringLiteral("成功") << QColor(76, 198, 6) << QStringList{kSuccessSound}
                             << false << QString() << false;
    QTest::newRow("failure") << 3 << QStringLiteral("失败") << QColor(217, 16, 16) << QStringList{kFailSound} << true
                             << QStringLiteral("运营商系统繁忙,充值失败,款项已退回") << false;
    QTest::newRow("partly done") << 4 << QStringLiteral("部分到") << QColor(217, 16, 16) << QStringList{kFailSound}
                                 << true << QString() << false;
    // An unknown code is shown as its digits, without colour or sound, and the row is not polled
    // again.
    QTest::newRow("unknown code shown as it is") << 7 << QStringLiteral("7") << QColor() << QStringList() << false
                                                 << QString() << false;
}

void TestOrderListWindow::pollMapping()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QStringList, played);
    QFETCH(bool, balanceSooner);
    QFETCH(QString, reason);
    QFETCH(bool, pollsAgain);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // Taken before the submission, to show afterwards that the pass left every older row as it
    // was.
    const QStringList settled = statuses(main);
    const QString orderId = submit(client, QStringLiteral("13912345678"));
    // The tranid that acceptOrder stored from the submit reply. The check must send it back.
    const QString tranId = model(main).cell(0, OrderListModel::TranId);
    QVERIFY(!tranId.isEmpty());
    setStatus(orderId, status);

    runPass(main);
    const QList<SentRequest> sent = sentTo(*m_service, kCheckPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("POST"));
    // The body pairs the session's identity with the order number and the stored tranid.
    QCOMPARE(QString::fromLatin1(sent[0].body), QStringLiteral("UserId = %1&token=%2&orderid=%3&tranid=%4")
                                                    .arg(client.session().SessionUserId,
                                                         loggedSecret(client.session().SessionToken), orderId, tranId));

    OrderListModel &rows = model(main);
    QCOMPARE(rows.cell(0, OrderListModel::Status), text);
    QCOMPARE(rows.data(rows.index(0, OrderListModel::Status), Qt::ForegroundRole).value<QColor>(), colour);
    QCOMPARE(rows.cell(0, OrderListModel::FailReason), reason);
    QCOMPARE(sound(client).played, played);
    // BalanceTicks at 9 marks the balance refresh as brought forward.
    QCOMPARE(main.accountPanel().BalanceTicks == 9, balanceSooner);
    // Rows that were settled already are never asked about.
    QCOMPARE(statuses(main).mid(1), settled);

    // A second pass asks again only for orders still pending. A settled order plays no second
    // sound.
    runPass(main);
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), pollsAgain ? 2 : 1);
    QCOMPARE(sound(client).played, played);
}

void TestOrderListWindow::pollLeavesRowOnRefusal_data()
{
    QTest::addColumn<QString>("flags");
    // These flags are set on the demo account, and each makes the service refuse the poll in its
    // own way.
    QTest::newRow("status 234") << QStringLiteral("poll_status=234");
    QTest::newRow("other refusal") << QStringLiteral("poll_status=1");
    QTest::newRow("session expired") << QStringLiteral("expire_sessions=1");
}

void TestOrderListWindow::pollLeavesRowOnRefusal()
{
    QFETCH(QString, flags);
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    const QString orderId = submit(client, QStringLiteral("13912345678"));
    setStatus(orderId, 2);
    setAccount(*m_service, QStringLiteral("demo"), flags);
    // An expired session asks to log in again; the agent declines here.
    MessageBox::clearRecords();
    MessageBox::setNextAnswer(MessageBox::No);

    // The pass sends its one check, and the refusal leaves the row as submitted without any sound.
    runPass(main);
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), 1);
    QCOMPARE(model(main).cell(0, OrderListModel::Status), QStringLiteral("已提交"));
    QVERIFY(sound(client).played.isEmpty());
    const bool expired = flags.startsWith(QLatin1String("expire"));
    // Only the ended session asks to log in again. The other refusals pass without a word.
    QCOMPARE(MessageBox::records().size(), expired ? 1 : 0);
    if (expired)
        QCOMPARE(MessageBox::records().constFirst().text, QStringLiteral("登录已失效,是否重新登录?"));
}

void TestOrderListWindow::pollRhythm()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    submit(client, QStringLiteral("13912345678"));
    OrderPoll &poll = *main.orderList()->poll();
    // Ticks come every 30000 ms and a pass runs on every second tick, so a pending order is asked
    // about once every 60 s.
    QCOMPARE(poll.TimerOrder->interval(), 30000);
    QVERIFY(poll.TimerOrder->isActive());
    // The submission helper does not touch the counter, so it still reads 0.
    QCOMPARE(poll.OrderPollTicks, qint16(0));

    const auto checks = [this] { return sentTo(*m_service, kCheckPath).size(); };
    // Left alone, a pass on every second tick ...
    poll.onTimerOrder();
    QCOMPARE(checks(), 0);
    QCOMPARE(poll.OrderPollTicks, qint16(1));
    poll.onTimerOrder();
    QCOMPARE(checks(), 1);
    QCOMPARE(poll.OrderPollTicks, qint16(0));
    poll.onTimerOrder();
    QCOMPARE(checks(), 1);
    poll.onTimerOrder();
    QCOMPARE(checks(), 2);
    // ... and at the next tick after a submission's reply.
    client.folder.context.orderList->pollAtNextTick();
    poll.onTimerOrder();
    QCOMPARE(checks(), 3);
}

void TestOrderListWindow::sounds_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("playSound");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QStringList>("played");

    // A file of the agent's own with blanks and non-Latin characters is handed to the player
    // unchanged.
    const QString file = QStringLiteral("/home/agent/My Sounds/订单 成功.mp3");
    QTest::newRow("success, built in") << 2 << "1" << QString() << QStringList{kSuccessSound};
    QTest::newRow("success, own file with blanks") << 2 << "1" << file << QStringList{file};
    QTest::newRow("failure, built in") << 3 << "1" << QString() << QStringList{kFailSound};
    QTest::newRow("partly done, own file") << 4 << "1" << file << QStringList{file};
    QTest::newRow("sounds off") << 2 << "0" << QString() << QStringList();
    QTest::newRow("sounds on only at 1") << 3 << "2" << file << QStringList();
}

void TestOrderListWindow::sounds()
{
    QFETCH(int, status);
    QFETCH(QString, playSound);
    QFETCH(QString, custom);
    QFETCH(QStringList, played);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // Sounds were switched on at login. The new value counts only once loadFlags has read the
    // settings again.
    client.folder.set(IniKey::PlaySound, playSound);
    client.folder.context.settings.loadFlags();
    const QString orderId = submit(client, QStringLiteral("13912345678"));
    setStatus(orderId, status);
    // The agent's choice is read when the sound plays.
    client.folder.set(status == 2 ? IniKey::SucSound : IniKey::FailSound, custom);

    runPass(main);
    QCOMPARE(sound(client).played, played);
}

void TestOrderListWindow::passFindsRowsByOrderNumber_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("list reloaded during the pass") << true;
    QTest::newRow("order removed during the pass") << false;
}

void TestOrderListWindow::passFindsRowsByOrderNumber()
{
    QFETCH(bool, reload);
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    auto &orders = client.folder.context.orderList;
    // Submitted first, so it ends up below the order submitted next.
    const QString second = submit(client, QStringLiteral("13912345674"));
    const QString first = submit(client, QStringLiteral("13912345678"));
    QCOMPARE(rowOf(main, first), 0);
    // An order the list does not show yet: a reload puts it on top.
    const QString later = submit(client, QStringLiteral("13512345678"));
    // The service knows this order, but the list no longer shows it when the pass starts.
    orders->removeOrder(later);

    // While the service holds the first order's answer back, the list changes
    // and the orders reach their outcomes.
    slowNextCheck(400);
    // Fires at 100 ms, while the first order's answer is still held back for 400 ms.
    QTimer::singleShot(100, this, [&] {
        if (reload)
            orders->LoadOrderList(QString(), QString());
        else
            orders->removeOrder(first);
        setStatus(first, 3);
        setStatus(second, 2);
        setStatus(later, 2);
    });
    runPass(main);

    // The pass asks only about the two orders listed when it began. The later order is never
    // checked.
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), 2);
    OrderListModel &rows = model(main);
    if (reload) {
        // The reload put the later order on top with the status it had when loaded.
        QCOMPARE(rowOf(main, later), 0);
        QCOMPARE(rows.cell(0, OrderListModel::Status), QStringLiteral("已提交"));
        // The first order's answer reached its row through the order number, even though the row
        // had moved.
        QCOMPARE(rows.cell(rowOf(main, first), OrderListModel::Status), QStringLiteral("失败"));
        // Sounds follow the order of the answers: the first order's failure, then the second's
        // success.
        QCOMPARE(sound(client).played, QStringList({kFailSound, kSuccessSound}));
    } else {
        // A removed order's answer is dropped. It plays nothing and does not bring the balance
        // refresh forward.
        QCOMPARE(rowOf(main, first), -1);
        QCOMPARE(sound(client).played, QStringList{kSuccessSound});
        QVERIFY(main.accountPanel().BalanceTicks != 9);
    }
    QCOMPARE(rows.cell(rowOf(main, second), OrderListModel::Status), QStringLiteral("成功"));
    QCOMPARE(rows.cell(rowOf(main, second), OrderListModel::FailReason), QString());
}

void TestOrderListWindow::passEnds_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("account switched during the pass") << false;
    QTest::newRow("window closed during the pass") << true;
}

void TestOrderListWindow::passEnds()
{
    QFETCH(bool, closeWindow);
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    const QString second = submit(client, QStringLiteral("13912345678"));
    // The order on top, asked about first while its answer is held back.
    const QString first = submit(client, QStringLiteral("13912345674"));
    setStatus(first, 3);
    setStatus(second, 2);

    slowNextCheck(400);
    // Fires while the first answer is held back: it either unloads the forms or swaps in another
    // token.
    QTimer::singleShot(100, this, [&] {
        if (closeWindow)
            UnloadForms(QString(), QString());
        else
            client.session().SessionToken = QStringLiteral("another session");
    });
    runPass(main);
    // Completes the window's unloading after the pass has returned.
    finishUnloading();

    // The pass stops after the first answer and never asks about the second order.
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), 1);
    QVERIFY(sound(client).played.isEmpty());
    QCOMPARE(client.main.isNull(), closeWindow);
    if (!closeWindow) {
        // Neither outcome reached the rows, and the pass is no longer marked as running.
        QCOMPARE(statuses(main).mid(0, 2), QStringList({QStringLiteral("已提交"), QStringLiteral("已提交")}));
        QVERIFY(!main.orderList()->poll()->passRunning());
    }
}

void TestOrderListWindow::noSecondPassAtOnce()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    submit(client, QStringLiteral("13912345678"));
    submit(client, QStringLiteral("13912345674"));
    OrderPoll &poll = *main.orderList()->poll();

    slowNextCheck(400);
    bool ranDuringPass = false;
    // Fires inside the first check and forces a tick while the pass is still running.
    QTimer::singleShot(100, this, [&] {
        ranDuringPass = poll.passRunning();
        poll.OrderPollTicks = 1;
        poll.onTimerOrder();
    });
    runPass(main);
    QVERIFY(ranDuringPass);
    // Two checks are one pass over the two orders. The forced tick added none.
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), 2);
    QVERIFY(!poll.passRunning());
}

void TestOrderListWindow::failureBalloon()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    OrderListView &view = *main.ListView1;
    OrderListModel &rows = model(main);
    // The centre of a row's account cell, in viewport coordinates.
    const auto rowCentre = [&](int row) {
        return view.visualRect(rows.index(row, OrderListModel::Account)).center();
    };
    int failed = -1;
    int succeeded = -1;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cell(row, OrderListModel::Status) == QStringLiteral("失败"))
            failed = row;
        else if (rows.cell(row, OrderListModel::Status) == QStringLiteral("成功"))
            succeeded = row;
    }
    QVERIFY(failed >= 0 && succeeded >= 0);
    FailureBalloon *balloon = main.orderList()->balloon();
    QVERIFY(balloon);

    // A click on a succeeded row shows no balloon.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(succeeded));
    QVERIFY(!balloon->isVisible());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(failed));
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->title(), QStringLiteral("失败原因:"));
    QCOMPARE(balloon->text(), rows.cell(failed, OrderListModel::FailReason));

    // Moving five pixels within the failed row keeps the balloon. Moving onto another row hides
    // it.
    QTest::mouseMove(view.viewport(), rowCentre(failed) + QPoint(5, 0));
    QVERIFY(balloon->isVisible());
    QTest::mouseMove(view.viewport(), rowCentre(succeeded));
    QVERIFY(!balloon->isVisible());
}

// The 订单查询 panel opens where the balloon stands: the balloon goes, and it
// never took the clicks meant for what lies under it.
void TestOrderListWindow::balloonGivesWayToTheSearchPanel()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.orderList()->createBalloon();
    FailureBalloon &balloon = *main.orderList()->balloon();
    // The balloon lets input through to whatever lies under it.
    QVERIFY(balloon.windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(!main.FrameSearch->isVisible());
    balloon.showAt(main.FrameSearch->mapToGlobal(QPoint(20, 10)), QStringLiteral("失败原因:"), QStringLiteral("系统繁忙"));
    QVERIFY(balloon.isVisible());
    // Opening the search panel hides the balloon.
    main.showOrderSearch();
    QVERIFY(main.FrameSearch->isVisible());
    QVERIFY(!balloon.isVisible());
}

// The balloon never covers another window: the order's details, the date
// picker or a window that took the activation.
void TestOrderListWindow::balloonGivesWayToWindows()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    OrderListView &view = *main.ListView1;
    OrderListModel &rows = model(main);
    int failed = -1;
    for (int row = 0; row < rows.rowCount() && failed < 0; ++row) {
        if (rows.cell(row, OrderListModel::Status) == QStringLiteral("失败"))
            failed = row;
    }
    QVERIFY(failed >= 0);
    FailureBalloon &balloon = *main.orderList()->balloon();
    // Clicks go through the window system, as the agent's do.
    const auto clickFailedRow = [&] {
        // The failed row's centre is mapped into main's coordinates, because the click goes to
        // main's window handle.
        const QPoint cell = view.visualRect(rows.index(failed, OrderListModel::Account)).center();
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&main, cell));
        return balloon.isVisible();
    };

    // "订单详情" opens modally: the balloon goes, and stays away while it is open.
    QVERIFY(clickFailedRow());
    bool hiddenUnderDetails = false;
    bool shownOverDetails = true;
    // Queued before the modal details open, so it runs while they are shown.
    QTimer::singleShot(0, this, [&] {
        auto *details = qobject_cast<FormDetail *>(openForm(QStringLiteral("FormDetail")));
        hiddenUnderDetails = !balloon.isVisible();
        // A showAt while the details are open must not bring the balloon back.
        balloon.showAt(view.viewport()->mapToGlobal(QPoint(0, 0)), QStringLiteral("失败原因:"), QStringLiteral("x"));
        shownOverDetails = balloon.isVisible();
        if (details)
            details->close();
    });
    main.orderList()->mnuDetail->trigger();
    QVERIFY(hiddenUnderDetails);
    QVERIFY(!shownOverDetails);

    // The date picker opens from the search: the balloon goes and day 9 takes the click.
    QVERIFY(clickFailedRow());
    QString picked;
    QTimer::singleShot(0, this, [&] {
        auto *picker = qobject_cast<FormCalendar *>(openForm(QStringLiteral("FormCalendar")));
        // If no picker is open, or the balloon still shows, no day is clicked and picked stays
        // empty.
        if (!picker || balloon.isVisible())
            return;
        connect(picker, &FormCalendar::dayPicked, this, [&](const QString &day) { picked = day; });
        QLabel *day9 = picker->lblnumber[8];
        QTest::mouseClick(picker->windowHandle(), Qt::LeftButton, {}, day9->mapTo(picker, day9->rect().center()));
    });
    // chooseDay returns once the picker has closed, after the click inside the timer.
    main.orderSearch()->chooseDay();
    QVERIFY(picked.endsWith(QStringLiteral("-09")));

    // Another window takes the activation.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(clickFailedRow());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!balloon.isVisible());
}

// The service cannot be reached when an order is sent: the agent is told at
// once that the answer did not arrive; the row stays and is asked about at
// every pass, and what the service says of it is the reason the balloon and
// the details show.
void TestOrderListWindow::unansweredOrder()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    PhoneCreditFrame &phone = *main.recharge().phone;
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    // Keys are typed into the focused field, as the agent types them.
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    // Moving the focus on to the amount leaves the number field, as a user's click would.
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    MessageBox::clearRecords();
    // count=3: the network layer retries a GET whose connection closed at once.
    m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=drop&count=3"));
    ShownDialog shown;
    // The confirmation shown before submitting is answered here, so the click goes through.
    answerNextDialog(shown);
    QTest::mouseClick(phone.CommandMb, Qt::LeftButton);
    QTRY_COMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
    // The warning names the number whose submission got no answer.
    QCOMPARE(MessageBox::records().first().text, SubmitReplies::UnansweredText.arg(QStringLiteral("13912345678")));
    // Faults are lifted before the passes, so the checks below reach the service.
    m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=none"));

    OrderListModel &rows = model(main);
    const QString orderId = rows.cell(0, OrderListModel::OrderId);
    // The unanswered order still stands on top of the list.
    QCOMPARE(rows.cell(0, OrderListModel::Account), QStringLiteral("13912345678"));
    runPass(main);
    runPass(main);
    // Both passes asked about the order, since it stays pending.
    QCOMPARE(sentTo(*m_service, kCheckPath).size(), 2);
    QCOMPARE(rowOf(main, orderId), 0);
    QCOMPARE(rows.cell(0, OrderListModel::Status), QStringLiteral("已提交"));
    // The service's answer is kept as the reason while the status stays submitted.
    QCOMPARE(rows.cell(0, OrderListModel::FailReason), QStringLiteral("订单不存在"));

    OrderListView &view = *main.ListView1;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(rows.index(0, OrderListModel::Account)).center());
    FailureBalloon *balloon = main.orderList()->balloon();
    QVERIFY(balloon->isVisible());
    // For a row that is not a failure, the balloon's title says the order is unconfirmed rather
    // than giving a failure reason.
    QCOMPARE(balloon->title(), QStringLiteral("订单未确认:"));
    QCOMPARE(balloon->text(), QStringLiteral("订单不存在"));

    QString detailsStatus;
    QTimer::singleShot(0, &main, [&] {
        auto *window = qobject_cast<FormDetail *>(openForm(QStringLiteral("FormDetail")));
        if (!window)
            return;
        QTRY_VERIFY(!window->OStatus->text().isEmpty());
        detailsStatus = window->OStatus->text();
        window->close();
    });
    main.orderList()->mnuDetail->trigger();
    // The details show the service's answer in place of a status.
    QCOMPARE(detailsStatus, QStringLiteral("订单不存在"));
}

void TestOrderListWindow::menuEnabling()
{
    Client client(*m_service);
    // The window is opened without logging in, so the list starts empty.
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    main.show();
    OrderList &list = *main.orderList();
    OrderListView &view = *main.ListView1;
    QCOMPARE(list.mnuTable->title(), QStringLiteral("表格相关(&T)"));
    QStringList captions;
    // Object names and captions are listed in menu order, so a rename or reorder shows up here.
    for (const QAction *action : list.mnuTable->actions())
        captions << action->objectName() + QLatin1Char(' ') + action->text();
    QCOMPARE(captions, QStringList({QStringLiteral("mnuCopy 复制号码"), QStringLiteral("mnuPBook 添至号簿"),
                                    QStringLiteral("mnuTs 订单投诉"), QStringLiteral("mnuDetail 订单详情"),
                                    QStringLiteral("mnuPrint 订单打印"), QStringLiteral("mnuGain 利润统计")}));

    // An empty list has no menu.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(20, 20));
    // A right click on the empty list shows no menu.
    QVERIFY(!list.mnuTable->isVisible());

    QVERIFY(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash) == QLatin1String("0"));
    OrderListModel &rows = model(main);
    // The menu's state after a right click: "shown, entries enabled" or "shown, entries greyed".
    const auto rightClick = [&](int row) {
        list.mnuTable->hide();
        // row -1 clicks two pixels above the viewport's bottom edge, which lies below the listed
        // rows.
        const QPoint at = row < 0 ? QPoint(20, view.viewport()->height() - 2)
                                  : view.visualRect(rows.index(row, OrderListModel::Account)).center();
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
        if (!list.mnuTable->isVisible())
            return QStringLiteral("not shown");
        return QStringLiteral("shown, entries ")
            + (list.mnuTs->isEnabled() && list.mnuPrint->isEnabled() ? "enabled" : "greyed");
    };
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A failed row greys the complaint and print entries. Every other row enables them.
        const bool failed = rows.cell(row, OrderListModel::Status) == QStringLiteral("失败");
        QCOMPARE(rightClick(row), failed ? "shown, entries greyed" : "shown, entries enabled");
        // The right click also selects the row it hit.
        QCOMPARE(view.selectedRow(), row);
    }
    view.clearSelection();
    // A click with no row selected shows the menu with the entries greyed.
    QCOMPARE(rightClick(-1), "shown, entries greyed");
    list.mnuTable->hide();

    // The entries work on the selected row.
    struct PhoneBook : StandIn<WindowOpener>
    {
        using StandIn::StandIn;
        // Records the number it was asked to open instead of opening a window.
        void showPhoneBook(const QString &number) override { opened = number; }
        QString opened;
    } phoneBook(client.folder.context.windows);
    view.setCurrentIndex(rows.index(2, OrderListModel::Account));
    // The entry uses the selected row's account.
    list.mnuPBook->trigger();
    QCOMPARE(phoneBook.opened, rows.cell(2, OrderListModel::Account));
}

void TestOrderListWindow::doubleClickReorders()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    struct Reorders : StandIn<RechargeFrames>
    {
        using StandIn::StandIn;
        // Records each order handed over for reordering.
        void reorder(const OrderRecord &order) override { orders << order; }
        QList<OrderRecord> orders;
    } reorders(client.folder.context.rechargeFrames);
    QList<OrderRecord> &reordered = reorders.orders;
    OrderListModel &rows = model(main);
    const QPoint at = main.ListView1->visualRect(rows.index(1, OrderListModel::Account)).center();
    // The first click selects row 1, and the double click then reorders it.
    QTest::mouseClick(main.ListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(main.ListView1->viewport(), Qt::LeftButton, {}, at);

    QCOMPARE(reordered.size(), 1);
    QCOMPARE(reordered[0].orderid, rows.cell(1, OrderListModel::OrderId));
    QCOMPARE(reordered[0].account, rows.cell(1, OrderListModel::Account));
    // The reorder carries the row's product as operators and its face value as parvalue.
    QCOMPARE(reordered[0].operators, rows.cell(1, OrderListModel::Product));
    QCOMPARE(reordered[0].parvalue, rows.cell(1, OrderListModel::FaceValue));
}

QTEST_MAIN(TestOrderListWindow)
#include "test_orderlist.moc"

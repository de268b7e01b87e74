// The order list's actions against the reference service: copying the
// number, the complaint page and the profit statistics, and the details
// window with its fields, code texts, failure reason and the sell price and
// remark changes.

#include "CannedHttpServer.h"
#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "account/AccountPanel.h"
#include "core/Clock.h"
#include "net/GbkCodec.h"
#include "net/Reply.h"
#include "orders/FailureBalloon.h"
#include "orders/FormDetail.h"
#include "orders/OrderDates.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderListView.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The details endpoint. detailsReply posts to it directly to get the service's own answer, and
// detailsThroughTheMenu counts the requests the window itself sent here.
const QString kCheckPath = QStringLiteral("/api/order/check.asp");
// The sell-price change endpoint. In changes a taken change arrives here as a GET that carries a
// seprice= value.
const QString kSellPricePath = QStringLiteral("/api/order/seprice.asp");
// The remark change endpoint. It is reached as a GET with a remark= value, the same way as the
// sell price.
const QString kRemarkPath = QStringLiteral("/api/order/remark.asp");

} // namespace

// Each test function gets its own service process from init, and cleanup stops it. Orders that one
// test submits or changes therefore never show up in the next.
class TestOrderDetails : public QObject
{
    Q_OBJECT

private slots:
    // Message boxes run scripted for the whole run. The checks read what was raised from
    // MessageBox::records() and set answers with setNextAnswer instead of clicking.
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup();

    void copyNumber();
    void profitStatistics();
    void complaintPage_data();
    void complaintPage();
    void detailsThroughTheMenu_data();
    void detailsThroughTheMenu();
    void detailsFromTheService_data();
    void detailsFromTheService();
    void failureReason();
    void unknownFailureReason();
    void changes_data();
    void changes();

private:
    // Gives back the client's main window already logged in, through Client::openLoggedIn.
    FormMain &loggedIn(Client &client);
    // Lists the orders of a day this many days back and selects the row of the number.
    int selectOrder(FormMain &main, int daysBack, const QString &account);
    // An order submitted now, still waiting for its outcome.
    QString submit(Client &client, const QString &source);
    // The service's own details reply for an order.
    QString detailsReply(Client &client, const QString &orderId);
    // Opens a FormDetail on the order and waits until it is loaded. The requests sent while
    // loading are then forgotten, so later checks count only what a click sends.
    FormDetail *details(Client &client, FormMain &main, const QString &orderId);

    // Replaced in every init. Every helper below talks to this one process.
    std::unique_ptr<ServiceProcess> m_service;
    // Not reset by init, so order numbers stay distinct across all test functions of one run. For
    // example, the first submit gives "20161212090000" followed by "0001".
    int m_orderCounter = 0;
};

void TestOrderDetails::init()
{
    // Drops the boxes recorded by an earlier test, so refusal checks see only this test's boxes.
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    // A settle time of 600000 ms keeps submitted orders waiting for their outcome through the
    // whole test. If the process does not start, this init fails and the test function does not
    // run.
    QVERIFY(m_service->start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
    m_service->admin(QStringLiteral("notices?today=0"));
}

void TestOrderDetails::cleanup()
{
    // The service is stopped before the next init starts a fresh one.
    stopService(m_service);
    // A null QDateTime is handed to Clock::setNow after each test, so a fixed time never carries
    // over.
    Clock::setNow(QDateTime());
}

FormMain &TestOrderDetails::loggedIn(Client &client)
{
    return client.openLoggedIn();
}

int TestOrderDetails::selectOrder(FormMain &main, int daysBack, const QString &account)
{
    // An empty first argument loads the day without filtering by number. The day is the current
    // date minus daysBack; for example, 0 gives today and 5 gives five days ago.
    main.orderList()->LoadOrderList(QString(), OrderDates::dayText(QDate::currentDate().addDays(-daysBack)));
    const OrderListModel &rows = *main.orderList()->model();
    // The first row whose account matches wins. Callers pick accounts that appear once on that
    // day.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cell(row, OrderListModel::Account) == account) {
            // The current index is what the menu actions and the details work on.
            main.ListView1->setCurrentIndex(rows.index(row, OrderListModel::Account));
            // The load's own request is forgotten, so sentTo later returns only what the action
            // under test sent.
            m_service->clearRequests();
            return row;
        }
    }
    // qFatal ends the whole test program, not only this function, so a changed demo world stops
    // the run at once.
    qFatal("no such order listed");
}

QString TestOrderDetails::submit(Client &client, const QString &source)
{
    // Submits straight to the service's submit.asp and skips the client's recharge path. The list
    // does not get a row, and the reply is dropped.
    const Session &session = client.session();
    // The order number is fourteen fixed digits plus the counter padded to four. The third call
    // gives "201612120900000003".
    const QString orderId = QStringLiteral("20161212090000%1").arg(++m_orderCounter, 4, 10, QLatin1Char('0'));
    // The account is always 13912345678. Only the source varies, and detailsFromTheService passes
    // "WEIXIN" or "IOS" through it.
    m_service->get(QStringLiteral("/api/order/submit.asp?userid=%1&token=%2&orderid=%3&shoptype=1&account=13912345678"
                                  "&amount=50&seprice=50.00&partner=0&paypass=%4&source=%5&mac=0123456789ABCDEF&ukey=")
                       .arg(session.SessionUserId, session.SessionToken, orderId, DemoPasswordHash, source));
    return orderId;
}

QString TestOrderDetails::detailsReply(Client &client, const QString &orderId)
{
    // Posts the same identity form plus the order number that the window would send, then decodes
    // the GBK reply. This gives the texts the window fields should match, and in changes it gives
    // what the service holds after a change.
    return Gbk::decode(m_service->post(kCheckPath, (client.folder.context.api.identityBody(ServiceApi::IdentityForm::LowerCase)
                                                    + QLatin1String("&orderid=") + orderId)
                                                       .toLatin1()));
}

FormDetail *TestOrderDetails::details(Client &client, FormMain &main, const QString &orderId)
{
    // Parented to main, so the window goes away with the main window. In failureReason a second
    // window can be opened while the first is still shown.
    auto *window = new FormDetail(client.folder.context, &main);
    window->Tag = QStringLiteral("0");
    window->show();
    // The window is shown first and loaded after, as it is when opened from the menu.
    window->loadOrder(orderId);
    // Runs only after loadOrder has returned, so a loading request is never counted as a change
    // request.
    m_service->clearRequests();
    return window;
}

void TestOrderDetails::copyNumber()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // The clipboard starts with other text, so the check proves that mnuCopy wrote the number and
    // did not find it already there.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    // One day back, the demo world has this order for a game account holding '@' and '$'. The copy
    // must keep those characters as they are.
    selectOrder(main, 1, QStringLiteral("wow@example.com$player01"));
    main.orderList()->mnuCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("wow@example.com$player01"));
}

void TestOrderDetails::profitStatistics()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    selectOrder(main, 0, QStringLiteral("13912345678"));
    // The profit statistics open the reports page through WebQuickLoginUrl. shell().opened records
    // each address the client handed to the browser.
    main.orderList()->mnuGain->trigger();
    QCOMPARE(client.folder.shell().opened,
             QStringList{client.folder.context.api.WebQuickLoginUrl(QStringLiteral("/page/reports/"))});
}

void TestOrderDetails::complaintPage_data()
{
    // name is typed into the account panel's UserName. sentName is how loginname must look in the
    // complaint address.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sentName");
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("account");
    // history is "1" for the order five days back and "0" for today's. detailsThroughTheMenu pairs
    // two days back with "0" and three days back with "1".
    QTest::addColumn<QString>("history");

    QTest::newRow("plain name, today's order") << "demo" << "demo" << 0 << "13912345678" << "0";
    QTest::newRow("order five days back") << "demo" << "demo" << 5 << "wm_player" << "1";
    // The name goes out as its GBK bytes percent-escaped, with each blank as '+' and '&' as %26,
    // so it cannot split the query.
    QTest::newRow("ampersand and blanks") << "张三 & Co" << "%D5%C5%C8%FD+%26+Co" << 0 << "13912345678" << "0";
    QTest::newRow("hash") << "shop#1" << "shop%231" << 0 << "13912345678" << "0";
    // '=' and '%' are escaped too, as %3D and %25, so "a=b%c" stays one loginname value.
    QTest::newRow("equals sign and percent") << "a=b%c" << "a%3Db%25c" << 0 << "13912345678" << "0";
}

void TestOrderDetails::complaintPage()
{
    QFETCH(QString, name);
    QFETCH(QString, sentName);
    QFETCH(int, daysBack);
    QFETCH(QString, account);
    QFETCH(QString, history);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // The complaint address takes the login name from this field at the time of the click, not
    // from the session.
    main.accountPanel().UserName->setText(name);
    const int row = selectOrder(main, daysBack, account);
    const OrderListModel &rows = *main.orderList()->model();
    // mnuTs opens the complaint page in the browser rather than requesting it.
    main.orderList()->mnuTs->trigger();

    const Session &session = client.session();
    // The order is named by "TVL" followed by the TranId cell, not by the order number. The
    // address carries SessionToken as it stands.
    const QString address = QStringLiteral("/api/order/ts.asp?userid=%1&token=%2&loginname=%3&orderid=TVL%4&history=%5")
                                .arg(session.SessionUserId, session.SessionToken, sentName,
                                     rows.cell(row, OrderListModel::TranId), history);
    // Exactly one address was opened, and it is this one on the service's host.
    QCOMPARE(client.folder.shell().opened, QStringList{QLatin1String("http://") + m_service->host() + address});
    // The page the browser opens finds the order.
    QVERIFY(Gbk::decode(m_service->get(address)).contains(rows.cell(row, OrderListModel::OrderId)));
}

void TestOrderDetails::detailsThroughTheMenu_data()
{
    // Each row is a day and an account listed on that day. history is the flag the details request
    // must carry for that day.
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("history");

    QTest::newRow("today") << 0 << "13012345674" << "0";
    QTest::newRow("two days back") << 2 << "13512345678" << "0";
    QTest::newRow("three days back") << 3 << "13612345678" << "1";
}

void TestOrderDetails::detailsThroughTheMenu()
{
    QFETCH(int, daysBack);
    QFETCH(QString, account);
    QFETCH(QString, history);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    const int row = selectOrder(main, daysBack, account);
    // The order number column is hidden in the view, but the model still holds it.
    const QString orderId = main.orderList()->model()->cell(row, OrderListModel::OrderId);

    QString shownOrder;
    QString title;
    // mnuDetail opens the details modally, so the trigger call below does not return until the
    // window closes. This zero-delay timer is queued first and then runs inside that modal loop,
    // where it can read the open window and close it.
    QTimer::singleShot(0, &main, [&] {
        auto *window = qobject_cast<FormDetail *>(openForm(QStringLiteral("FormDetail")));
        // Without an open FormDetail the captured texts stay empty, and the comparisons after the
        // trigger fail.
        if (!window)
            return;
        // The order number field fills only once the service has answered, so the lambda waits for
        // it.
        QTRY_VERIFY(!window->OrderId->text().isEmpty());
        shownOrder = window->OrderId->text();
        title = window->windowTitle();
        window->close();
    });
    main.orderList()->mnuDetail->trigger();
    QCOMPARE(shownOrder, orderId);
    QCOMPARE(title, QStringLiteral("订单详情"));
    // No FormDetail is left open once the modal window has been closed.
    QVERIFY(!openForm(QStringLiteral("FormDetail")));

    const QList<SentRequest> sent = sentTo(*m_service, kCheckPath);
    // Opening the window loads the order with a single POST.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("POST"));
    // The body holds the session's user id and token, the row's order number and the day's history
    // flag.
    QCOMPARE(QString::fromLatin1(sent[0].body), QStringLiteral("userid=%1&token=%2&orderid=%3&history=%4")
                                                    .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken),
                                                         orderId, history));
}

void TestOrderDetails::detailsFromTheService_data()
{
    // daysBack -1 means the order is submitted now. The account column then carries the source
    // handed to submit, and the window shows submit's fixed number.
    QTest::addColumn<int>("daysBack"); // -1: submitted now with the source below
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("fund");
    QTest::addColumn<QString>("source");
    // remarkOpen is whether the Remark box may be edited. The data have it closed only for orders
    // still waiting for their outcome.
    QTest::addColumn<bool>("remarkOpen");

    QTest::newRow("succeeded") << 0 << "13912345678" << "充值成功" << "已支付" << "PC客户端" << true;
    QTest::newRow("failed and refunded") << 0 << "13012345674" << "充值失败" << "退款成功" << "PC客户端" << true;
    QTest::newRow("partly done") << 1 << "18912345677" << "部分到账" << "已支付" << "PC客户端" << true;
    QTest::newRow("from the web") << 1 << "wow@example.com$player01" << "充值成功" << "已支付" << "WEB充值" << true;
    QTest::newRow("waiting, from WeChat") << -1 << "WEIXIN" << "等待充值" << "已支付" << "微信充值" << false;
    QTest::newRow("waiting, from iOS") << -1 << "IOS" << "等待充值" << "已支付" << "IOS客户端" << false;
}

void TestOrderDetails::detailsFromTheService()
{
    QFETCH(int, daysBack);
    QFETCH(QString, account);
    QFETCH(QString, status);
    QFETCH(QString, fund);
    QFETCH(QString, source);
    QFETCH(bool, remarkOpen);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    QString orderId;
    if (daysBack < 0) {
        orderId = submit(client, account);
    } else {
        const int row = selectOrder(main, daysBack, account);
        orderId = main.orderList()->model()->cell(row, OrderListModel::OrderId);
    }
    const QString reply = detailsReply(client, orderId);
    // A tag missing from the reply reads as an empty string, so it compares equal to an empty
    // field.
    const auto value = [&](const char *name) { return TagValue(reply, QLatin1String(name)).value_or(QString()); };
    FormDetail *window = details(client, main, orderId);

    QCOMPARE(window->OrderId->text(), orderId);
    // The field must match the reply and also be non-empty, which rules out two empty strings
    // passing as equal.
    QCOMPARE(window->Operator->text(), value("operators"));
    QVERIFY(!window->Operator->text().isEmpty());
    // Submitted orders always go to 13912345678, whatever the source.
    QCOMPARE(window->Account->text(), daysBack < 0 ? QStringLiteral("13912345678") : account);
    QCOMPARE(window->Parvalue->text(), value("parvalue"));
    // Face value and cost price are shown read-only. Only the sell price and the remark can be
    // changed.
    QVERIFY(!window->Parvalue->isEnabled());
    QCOMPARE(window->Inprice->text(), value("inprice"));
    QVERIFY(!window->Inprice->isEnabled() && !window->Inprice->text().isEmpty());
    QCOMPARE(window->Seprice->text(), value("seprice"));
    QVERIFY(window->Seprice->isEnabled());
    QCOMPARE(window->OStatus->text(), status);
    QCOMPARE(window->FStatus->text(), fund);
    QCOMPARE(window->Addtime->text(), value("addtime"));
    QCOMPARE(window->Rcvtime->text(), value("rcvtime"));
    QCOMPARE(window->Source->text(), source);
    QCOMPARE(window->Remark->isEnabled(), remarkOpen);
    // The Remark box accepts at most ten characters.
    QCOMPARE(window->Remark->maxLength(), 10);
    // Only a failed order's status is underlined in red with a pointing-hand cursor, marking it as
    // the place to click for the reason.
    const bool failed = status == QStringLiteral("充值失败");
    QCOMPARE(window->OStatus->styleSheet().contains(QLatin1String("underline")), failed);
    QCOMPARE(window->OStatus->styleSheet().contains(QLatin1String("#ff0000")), failed);
    QCOMPARE(window->OStatus->cursor().shape(), failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TestOrderDetails::failureReason()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // Today's order for 13012345674 is the demo world's failed one.
    const int failed = selectOrder(main, 0, QStringLiteral("13012345674"));
    const OrderListModel &rows = *main.orderList()->model();
    FormDetail *window = details(client, main, rows.cell(failed, OrderListModel::OrderId));

    // Clicking the status text shows the balloon with the reason that the details reply carried.
    QTest::mouseClick(window->OStatus, Qt::LeftButton);
    QVERIFY(window->balloon()->isVisible());
    QCOMPARE(window->balloon()->title(), QStringLiteral("失败原因:"));
    QCOMPARE(window->balloon()->text(), QStringLiteral("运营商系统繁忙,充值失败,款项已退回"));
    // A spot five pixels in from the bottom left corner, away from the status label.
    const QPoint background(5, window->height() - 5);
    QMouseEvent move(QEvent::MouseMove, background, window->mapToGlobal(background), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The move is handed straight to the window without the window system. Moving over the
    // window's background hides the balloon.
    QApplication::sendEvent(window, &move);
    QVERIFY(!window->balloon()->isVisible());

    // A succeeded order's status shows nothing.
    const int succeeded = selectOrder(main, 0, QStringLiteral("13912345678"));
    // The first window stays open under main. This second one loads the succeeded order of today.
    window = details(client, main, rows.cell(succeeded, OrderListModel::OrderId));
    QTest::mouseClick(window->OStatus, Qt::LeftButton);
    // The status of a succeeded order is not clickable, so no balloon appears.
    QVERIFY(!window->balloon()->isVisible());
}

void TestOrderDetails::unknownFailureReason()
{
    // A failed order whose reason the service left out, and codes it does not send.
    CannedHttpServer canned;
    // The reply gives status 3 with no reason tag, a fund code of 9 and the source "FAX". The
    // window has no text for that fund code or that source.
    canned.serve(kCheckPath, "<status>0</status><orderid>201612120900000001</orderid>"
                             "<ostatus>3</ostatus><fstatus>9</fstatus><source>FAX</source>");
    // A bare folder with no login, pointed only at the canned server, so the window's request gets
    // this fixed reply.
    ClientFolder folder;
    folder.setHosts(canned.host());
    QWidget owner;
    // Owned by the local owner, so the window is deleted when the test returns.
    auto *window = new FormDetail(folder.context, &owner);
    window->show();
    window->loadOrder(QStringLiteral("201612120900000001"));
    QCOMPARE(window->OStatus->text(), QStringLiteral("充值失败"));
    // Codes without a known text leave their fields empty rather than showing the raw code.
    QVERIFY(window->FStatus->text().isEmpty());
    QVERIFY(window->Source->text().isEmpty());
    QTest::mouseClick(window->OStatus, Qt::LeftButton);
    QVERIFY(window->balloon()->isVisible());
    // With the reason tag left out, the balloon falls back to the text "未知原因".
    QCOMPARE(window->balloon()->text(), QStringLiteral("未知原因"));
    window->close();
}

void TestOrderDetails::changes_data()
{
    // These describe one change each: which box, what is typed, and what should follow.
    QTest::addColumn<QString>("box");           // "Seprice" or "Remark"
    QTest::addColumn<QString>("typed");         // "=": left as received
    QTest::addColumn<QString>("fault");         // an armed fault of the service's change, or ""
    QTest::addColumn<QString>("sent");          // the value on the wire; "-": nothing sent
    QTest::addColumn<QString>("stored");        // what the service holds afterwards
    QTest::addColumn<QString>("refusal");       // the message shown, "" when taken

    // Nothing typed means nothing sent. The box stays open, and the stored price stays 30.00.
    QTest::newRow("sell price unchanged") << "Seprice" << "=" << "" << "-" << "30.00" << "";
    // "31.5" is sent as typed, and the service stores it as "31.50".
    QTest::newRow("sell price changed") << "Seprice" << "31.5" << "" << "31.5" << "31.50" << "";
    // The typed text goes out as GBK bytes percent-escaped. The service refuses it, the refusal is
    // shown, and the price stays 30.00.
    QTest::newRow("sell price refused") << "Seprice" << "31元" << "" << "31%D4%AA" << "30.00" << "销售价格格式不正确";
    // With the connection dropped, the agent sees the network failure message and the stored price
    // is unchanged.
    QTest::newRow("sell price, no answer") << "Seprice" << "32" << "drop" << "32" << "30.00" << "网络故障,修改失败!";
    QTest::newRow("remark unchanged") << "Remark" << "=" << "" << "-" << "" << "";
    // Blanks around the remark are trimmed before sending, while the blanks inside become '+' and
    // '&' becomes %26.
    QTest::newRow("remark with blanks around") << "Remark" << " 老客户 & 朋友 " << "" << "%C0%CF%BF%CD%BB%A7+%26+%C5%F3%D3%D1"
                                               << "老客户 & 朋友" << "";
}

void TestOrderDetails::changes()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, fault);
    QFETCH(QString, sent);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // Today's failed order. Its remark box is open and its price is 30.00.
    const int row = selectOrder(main, 0, QStringLiteral("13012345674"));
    const QString orderId = main.orderList()->model()->cell(row, OrderListModel::OrderId);
    FormDetail *window = details(client, main, orderId);

    const bool sellPrice = box == QLatin1String("Seprice");
    QLineEdit *edit = sellPrice ? window->Seprice : window->Remark;
    QPushButton *change = sellPrice ? window->Command1 : window->Command2;
    const QString path = sellPrice ? kSellPricePath : kRemarkPath;
    // The two change buttons both read "改". Command1 changes the sell price and Command2 the
    // remark.
    QCOMPARE(change->text(), QStringLiteral("改"));
    if (typed != QLatin1String("="))
        edit->setText(typed);
    if (!fault.isEmpty())
        // Armed more than once: the transport may send a GET again on a fresh connection.
        m_service->admin(QStringLiteral("faults?path=%1&kind=%2&count=5").arg(path, fault));

    QTest::mouseClick(change, Qt::LeftButton);
    const QList<SentRequest> requests = sentTo(*m_service, path);
    // With a fault armed, the requests are not counted, because the transport may send the GET
    // more than once.
    if (sent == QLatin1String("-")) {
        QVERIFY(requests.isEmpty());
    } else if (fault.isEmpty()) {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("GET"));
        // The field name is the box's name in lower case, so "seprice" or "remark". history is 0
        // because the order is today's.
        QCOMPARE(requests[0].query, QStringLiteral("userid=%1&token=%2&orderid=%3&history=0&%4=%5")
                                        .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken), orderId,
                                             box.toLower(), sent));
    }
    // A change counts as taken only if something was sent and no refusal is expected.
    const bool taken = refusal.isEmpty() && sent != QLatin1String("-");
    if (!fault.isEmpty())
        m_service->admin(QStringLiteral("faults?kind=none"));
    // A taken change locks its box. An unchanged, refused or failed change leaves it open for
    // another try.
    QCOMPARE(edit->isEnabled(), !taken);
    if (refusal.isEmpty()) {
        QVERIFY(MessageBox::records().isEmpty());
    } else {
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records()[0].icon, MessageBox::Critical);
        QCOMPARE(MessageBox::records()[0].title, QStringLiteral("失败"));
        QCOMPARE(MessageBox::records()[0].text, refusal);
    }
    // The service's own answer is read back under the same lower-case tag, checking what was
    // stored rather than what the window shows.
    QCOMPARE(TagValue(detailsReply(client, orderId), box.toLower()).value_or(QString()), stored);
}

QTEST_MAIN(TestOrderDetails)
#include "test_orderdetails.moc"

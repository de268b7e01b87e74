// The account panel after login: the balance and its timer, hiding it, the
// points view, picking up points, the discount counter and the portal links.

#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/SessionLogin.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QTimer>
#include <QToolButton>

// Each test slot runs against its own service, started in init and stopped in cleanup, so account
// flags, faults and the request log set by one test never reach the next.
class TestAccountPanel : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before any window exists; the tests read the boxes back through
    // MessageBox::records(), which init empties for each test.
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    // QTest calls cleanup after every slot, a failed one included, so the next init always starts
    // from no running service.
    void cleanup() { stopService(m_service); }

    void hideShowAndRefresh();
    void rightClickRefreshes_data();
    void rightClickRefreshes();
    void olderBalanceReplyIsDropped();
    void pointsViewKeepsHiddenBalanceHidden();
    void refreshPoints();
    void pickUpPoints_data();
    void pickUpPoints();
    void balanceTimerRhythm();
    void balanceTimerBeforeLogin();
    void discountTimes_data();
    void discountTimes();
    void links_data();
    void links();

private:
    // A logged-in demo account with the security reminder silenced.
    AccountPanel &loggedIn(Client &client);
    // Counts every logged request on that path, whatever its method; openLoggedIn clears the log
    // after login, so the count covers only what the test itself caused.
    int balanceRequests() { return sentTo(*m_service, QStringLiteral("/api/user/balance.asp")).size(); }

    std::unique_ptr<ServiceProcess> m_service;
};

void TestAccountPanel::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    // A service that fails to start fails the test in init, and its slot is not run.
    QVERIFY(m_service->start());
}

AccountPanel &TestAccountPanel::loggedIn(Client &client)
{
    // openLoggedIn also empties the request log and the message records, so balanceRequests() and
    // MessageBox::records() start at zero after this call.
    return client.openLoggedIn().accountPanel();
}

void TestAccountPanel::hideShowAndRefresh()
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QCOMPARE(panel.UserBalance->toolTip(), QStringLiteral("左键隐藏，右键刷新"));

    // A left click only hides the balance, so the request count must still be 0.
    QTest::mouseClick(panel.UserBalance, Qt::LeftButton);
    QVERIFY(panel.UserBalance->isHidden());
    QVERIFY(!panel.NoShow->isHidden());
    QCOMPARE(panel.NoShow->text(), QStringLiteral("显示"));
    QCOMPARE(balanceRequests(), 0);

    // The flag is set before the click on 显示, so the refresh that the click starts answers 321.5,
    // which the label formats with two decimals as "321.50".
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=321.5"));
    QTest::mouseClick(panel.NoShow, Qt::LeftButton);
    QVERIFY(!panel.UserBalance->isHidden());
    QVERIFY(panel.NoShow->isHidden());
    QCOMPARE(panel.UserBalance->text(), QStringLiteral("321.50"));

    // The refresh writes its first key "UserId = " with blanks and the token in lower case.
    const QList<SentRequest> refreshes = sentTo(*m_service, QStringLiteral("/api/user/balance.asp"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes[0].method, QStringLiteral("POST"));
    // Compared as raw bytes, so spacing, key order and case must match exactly.
    QCOMPARE(refreshes[0].body, QStringLiteral("UserId = %1&token=%2")
                                    .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken))
                                    .toLatin1());
}

void TestAccountPanel::rightClickRefreshes_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QString>("shown");

    QTest::newRow("logged in") << true << QStringLiteral("88.00");
    // Without a login the label keeps its initial "0.00" and no request is sent, even though the
    // account's balance is 88.
    QTest::newRow("before login nothing happens") << false << QStringLiteral("0.00");
}

void TestAccountPanel::rightClickRefreshes()
{
    QFETCH(bool, logIn);
    QFETCH(QString, shown);

    Client client(*m_service);
    // Before login open() is used alone, and it does not clear the request log, which is why the
    // log is cleared just below.
    AccountPanel &panel = logIn ? loggedIn(client) : client.open().accountPanel();
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=88"));
    // Cleared after setAccount so that only requests caused by the right click are counted.
    m_service->clearRequests();

    QTest::mouseClick(panel.UserBalance, Qt::RightButton);
    QCOMPARE(panel.UserBalance->text(), shown);
    QCOMPARE(balanceRequests(), logIn ? 1 : 0);
    QVERIFY(!panel.UserBalance->isHidden());

    // A left click before login does not hide the balance either.
    QTest::mouseClick(panel.UserBalance, Qt::LeftButton);
    // Logged in, the left click hides the balance (true); before login it stays shown (false).
    QCOMPARE(panel.UserBalance->isHidden(), logIn);
}

// Two refreshes overlap: the answer to the one started first comes last and
// does not overwrite the balance the newer one showed.
void TestAccountPanel::olderBalanceReplyIsDropped()
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    // The fault delays every balance reply by 800 ms, so the first refresh is still open when the
    // timer fires at 200 ms.
    m_service->admin(QStringLiteral("faults?path=/api/user/balance.asp&kind=slow&delay_ms=800"));
    // The lambda starts the newer refresh, checks that it showed 500.00, and only then moves the
    // account to 321; the final check requires the label to keep 500.00 after both replies are
    // handled.
    QTimer::singleShot(200, this, [&] {
        QTest::mouseClick(panel.UserBalance, Qt::RightButton);
        QCOMPARE(panel.UserBalance->text(), QStringLiteral("500.00"));
        setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=321"));
    });
    QTest::mouseClick(panel.UserBalance, Qt::RightButton);
    QCOMPARE(balanceRequests(), 2);
    QCOMPARE(panel.UserBalance->text(), QStringLiteral("500.00"));
}

void TestAccountPanel::pointsViewKeepsHiddenBalanceHidden()
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTest::mouseClick(panel.UserBalance, Qt::LeftButton);

    QTest::mouseClick(panel.Switch, Qt::LeftButton);
    QCOMPARE(panel.MJShow->text(), QStringLiteral("积分:"));
    // isVisible is false when the widget or any of its ancestors is hidden, so this holds however
    // the points view takes both balance controls away.
    QVERIFY(!panel.UserBalance->isVisible() && !panel.NoShow->isVisible());
    QVERIFY(!panel.JiFen->isHidden() && !panel.Pickup->isHidden());
    QCOMPARE(panel.JiFen->text(), QStringLiteral("1280"));

    QTest::mouseClick(panel.Switch, Qt::LeftButton);
    QCOMPARE(panel.MJShow->text(), QStringLiteral("余额: ￥"));
    QVERIFY(panel.JiFen->isHidden() && panel.Pickup->isHidden());
    // Switching back does not undo the earlier left click, and it sends no refresh.
    QVERIFY(panel.UserBalance->isHidden());
    QVERIFY(!panel.NoShow->isHidden());
    QCOMPARE(balanceRequests(), 0);
}

void TestAccountPanel::refreshPoints()
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTest::mouseClick(panel.Switch, Qt::LeftButton);

    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("points=1500"));
    // A left click on the points label refreshes it through a GET to information.asp, with the
    // user id and token in the query rather than in a body.
    QTest::mouseClick(panel.JiFen, Qt::LeftButton);
    QCOMPARE(panel.JiFen->text(), QStringLiteral("1500"));
    const QList<SentRequest> asked = sentTo(*m_service, QStringLiteral("/api/user/information.asp"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].method, QStringLiteral("GET"));
    QCOMPARE(asked[0].query, QStringLiteral("userid=%1&token=%2")
                                 .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken)));

    // A reply without points (an error page) leaves the label as it was.
    m_service->admin(QStringLiteral("faults?path=/api/user/information.asp&kind=error500&count=1"));
    QTest::mouseClick(panel.JiFen, Qt::LeftButton);
    QCOMPARE(panel.JiFen->text(), QStringLiteral("1500"));
}

void TestAccountPanel::pickUpPoints_data()
{
    QTest::addColumn<int>("pendingPoints");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("points to pick up") << 35 << int(MessageBox::Information) << QStringLiteral("提取成功")
                                       << QStringLiteral("恭喜，本次提取35个积分！\r\n您上次提取积分时间：");
    QTest::newRow("nothing to pick up") << 0 << int(MessageBox::Warning) << QStringLiteral("提取失败")
                                        << QStringLiteral("暂无可提取的积分,充值成功后即可获得返利积分");
}

void TestAccountPanel::pickUpPoints()
{
    QFETCH(int, pendingPoints);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, textStart);

    // Set before the client opens, because this is state held by the service; the login in
    // loggedIn clears only the request log and the records.
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("pending_points=%1").arg(pendingPoints));
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTest::mouseClick(panel.Switch, Qt::LeftButton);
    QTest::mouseClick(panel.Pickup, Qt::LeftButton);

    // Exactly one box, because loggedIn emptied the records after login.
    QCOMPARE(MessageBox::records().size(), 1);
    const MessageBox::Record message = MessageBox::records().first();
    QCOMPARE(int(message.icon), icon);
    QCOMPARE(message.title, title);
    QVERIFY2(message.text.startsWith(textStart), qPrintable(message.text));
    // Only the success message ends with the 3-day PS line.
    if (message.icon == MessageBox::Information)
        QVERIFY(message.text.endsWith(
            QStringLiteral("\r\n\r\nPS：本系统仅提取3天内的充值返利积分，超过3天将逾期作废！")));
    // The points label waits for the agent's own refresh.
    QCOMPARE(panel.JiFen->text(), QStringLiteral("1280"));
}

void TestAccountPanel::balanceTimerRhythm()
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTimer *timer = client.main->findChild<QTimer *>(QStringLiteral("TimerBalance"));
    QVERIFY(timer && timer->isActive());
    // One tick per minute; the panel refreshes on every twelfth tick.
    QCOMPARE(timer->interval(), 60000);

    // onTimerBalance is called directly instead of waiting on the timer. In round 0, 11 ticks
    // leave 0 requests and the 12th sends one and resets BalanceTicks to 0; round 1 goes from 1
    // request to 2 in the same way.
    for (int round = 0; round < 2; ++round) {
        for (int tick = 1; tick <= 11; ++tick)
            panel.onTimerBalance();
        QCOMPARE(balanceRequests(), round);
        panel.onTimerBalance();
        QCOMPARE(balanceRequests(), round + 1);
        QCOMPARE(panel.BalanceTicks, qint16(0));
    }

    // After a failed order the next refresh comes on the third tick.
    panel.BalanceTicks = 9;
    panel.onTimerBalance();
    panel.onTimerBalance();
    QCOMPARE(balanceRequests(), 2);
    panel.onTimerBalance();
    QCOMPARE(balanceRequests(), 3);
}

void TestAccountPanel::balanceTimerBeforeLogin()
{
    Client client(*m_service);
    AccountPanel &panel = client.open().accountPanel();
    m_service->clearRequests();
    // Twelve ticks without a session send nothing, and BalanceTicks stays at 0, so the counter
    // does not build up before login.
    for (int tick = 1; tick <= 12; ++tick)
        panel.onTimerBalance();
    QCOMPARE(balanceRequests(), 0);
    QCOMPARE(panel.BalanceTicks, qint16(0));
}

void TestAccountPanel::discountTimes_data()
{
    QTest::addColumn<QString>("discount"); // "" sends an error page instead
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("submitEnabled");

    QTest::newRow("uses left") << QStringLiteral("4") << QStringLiteral("剩4次") << true;
    QTest::newRow("none left") << QStringLiteral("0") << QStringLiteral("剩0次") << false;
    QTest::newRow("no reply keeps the count") << QString() << QStringLiteral("剩3次") << true;
}

void TestAccountPanel::discountTimes()
{
    QFETCH(QString, discount);
    QFETCH(QString, caption);
    QFETCH(bool, submitEnabled);

    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    // "剩3次" is the count that the service's default account gives at login.
    QCOMPARE(panel.DisTimes->text(), QStringLiteral("剩3次"));
    // Overrides only enableSubmit and counts each call; the count is read after the click.
    struct SubmitEnables : StandIn<RechargeFrames>
    {
        using StandIn::StandIn;
        void enableSubmit() override { ++count; }
        int count = 0;
    } enables(client.folder.context.rechargeFrames);
    const int &submitEnables = enables.count;
    // An empty discount makes the next information.asp reply fail. Per the data rows, "4" gives
    // 剩4次 and one enable, "0" gives 剩0次 and none, and the failed reply keeps 剩3次 and still enables
    // once.
    if (discount.isEmpty())
        m_service->admin(QStringLiteral("faults?path=/api/user/information.asp&kind=error500&count=1"));
    else
        setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("discount=") + discount);

    QTest::mouseClick(panel.DisTimes, Qt::LeftButton);
    QCOMPARE(panel.DisTimes->text(), caption);
    QCOMPARE(submitEnables, submitEnabled ? 1 : 0);
}

void TestAccountPanel::links_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QString>("address"); // %1 host, %2 user id, %3 token; "" when the prompt starts

    QTest::newRow("deposit") << QStringLiteral("Deposit") << true
                             << QStringLiteral("http://%1/api/user/gotxz.asp?userid=%2&token=%3"
                                               "&jumplink=/umc/fund/deposit/");
    QTest::newRow("deposit before login") << QStringLiteral("Deposit") << false << QString();
    QTest::newRow("avatar") << QStringLiteral("UserImage") << true
                            << QStringLiteral("http://%1/api/user/gotxz.asp?userid=%2&token=%3");
    QTest::newRow("avatar before login") << QStringLiteral("UserImage") << false << QString();
    QTest::newRow("web version") << QStringLiteral("TVLWeb") << true
                                 << QStringLiteral("http://%1/page/Quicklogin/?userid=%2&token=%3&ts=");
    QTest::newRow("web version before login") << QStringLiteral("TVLWeb") << false << QString();
    QTest::newRow("exchange asks for no login") << QStringLiteral("DisExchange") << false
                                                << QStringLiteral("http://%1/api/user/gotxz.asp?userid=%2&token=%3"
                                                                  "&jumplink=/umc/mall/detail/index.html?id=20008");
}

void TestAccountPanel::links()
{
    QFETCH(QString, control);
    QFETCH(bool, logIn);
    QFETCH(QString, address);

    Client client(*m_service);
    AccountPanel &panel = logIn ? loggedIn(client) : client.open().accountPanel();
    // Per the data rows, an active TimerLogin means the click started the login prompt instead of
    // opening an address.
    QTimer *prompt = client.main->findChild<QTimer *>(QStringLiteral("TimerLogin"));
    QWidget *widget = client.main->findChild<QWidget *>(control);
    QVERIFY(widget);
    // The exchange button sits on the phone-credit frame, which waits for a
    // login; the button itself checks nothing.
    client.main->enableRechargeFrames();
    // Forced visible so that the click reaches the control whatever the panel's state hid.
    widget->setVisible(true);
    QTest::mouseClick(widget, Qt::LeftButton);

    // The addresses the client handed to the folder's shell, which the test reads instead of an
    // opened browser.
    const QStringList opened = client.folder.shell().opened;
    if (address.isEmpty()) {
        QVERIFY(opened.isEmpty());
        QVERIFY(prompt->isActive());
        return;
    }
    QVERIFY(!prompt->isActive());
    QCOMPARE(opened.size(), 1);
    // Filled with the raw session token, while the request bodies in the other tests compare it
    // through loggedSecret.
    const QString expected = address.arg(m_service->host(), client.session().SessionUserId,
                                         client.session().SessionToken);
    QVERIFY2(opened.first().startsWith(expected), qPrintable(opened.first()));
    if (control == QLatin1String("TVLWeb")) {
        // A fresh number in [0, 1) keeps the page out of any cache.
        bool isNumber = false;
        const double ts = opened.first().mid(expected.size()).toDouble(&isNumber);
        QVERIFY(isNumber && ts >= 0 && ts < 1);
    } else {
        QCOMPARE(opened.first(), expected);
    }
    Q_UNUSED(panel);
}

// QTEST_MAIN creates the application object and runs each private slot in declaration order, with
// init and cleanup around every one.
QTEST_MAIN(TestAccountPanel)
#include "test_accountpanel.moc"

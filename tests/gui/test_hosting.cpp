// The offline hosting window against the reference service: what it shows at
// opening, the input checks, start and stop with their wire bytes, the shop
// change that needs an SMS code, refusals and a press while a request waits.

#include "CannedHttpServer.h"
#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "hosting/FormOffline.h"
#include "net/GbkCodec.h"
#include "ui/AppFont.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

class TestHosting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening();
    void optionsAndColumnsFit();
    void inputChecks_data();
    void inputChecks();
    void keywordField();
    void startAndStop();
    void changeOfShopNeedsSms();
    void refusals_data();
    void refusals();
    void secondPressWhileWaiting();
    void noShopBound();
    void sessionEnded_data();
    void sessionEnded();
    void icon3();

private:
    FormOffline &openWindow();
    // The session token the client holds after the login in init. Tests pass it through
    // loggedSecret before comparing it with what went over the wire.
    QString token() const { return m_client->session().SessionToken; }
    // Every request to the start/stop endpoint since the last clearRequests, in the order they
    // were sent.
    QList<SentRequest> switches() { return sentTo(*m_service, QStringLiteral("/api/monitor/runoff.asp")); }

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
};

void TestHosting::initTestCase()
{
    // Message boxes go through the scripted path. Tests read them back with records() and choose
    // answers with setNextAnswer.
    MessageBox::setScripted(true);
    // Captions and columns are measured in the font the client shows them in.
    applyApplicationFont();
}

void TestHosting::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
    m_client = std::make_unique<Client>(*m_service);
    m_client->folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = m_client->open();
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    // The login's requests and messages are cleared here. Tests count exact totals, such as one
    // third.asp request when the window opens.
    m_service->clearRequests();
    MessageBox::clearRecords();
}

void TestHosting::cleanup()
{
    // Passes an empty time to Clock after each test, so the moment fixed in startAndStop does not
    // carry over to later tests.
    Clock::setNow({});
    // The client is released before the service it was started against is stopped.
    m_client.reset();
    stopService(m_service);
}

FormOffline &TestHosting::openWindow()
{
    // Parented to the client's main window and shown non-modally. The window is deleted with the
    // main window, so tests do not delete it.
    auto *form = new FormOffline(m_client->folder.context, m_client->main);
    form->show();
    return *form;
}

void TestHosting::opening()
{
    FormOffline &form = openWindow();
    QCOMPARE(form.windowTitle(), QStringLiteral("离线托管"));
    // The reference service lists two shops. The first is selected, nothing is hosted yet, the
    // default keyword is filled in and the SMS box stays hidden.
    QCOMPARE(form.Offlist->count(), 2);
    QCOMPARE(form.Offlist->itemText(0), QStringLiteral("tovalu旗舰店"));
    QCOMPARE(form.Offlist->itemText(1), QStringLiteral("话费小铺"));
    QCOMPARE(form.shopIds(), (QStringList{QStringLiteral("TB10001"), QStringLiteral("TB10002")}));
    QCOMPARE(form.Offlist->currentIndex(), 0);
    QVERIFY(form.Offlist->isEnabled());
    QCOMPARE(form.OffStatus->text(), QStringLiteral("未托管"));
    QCOMPARE(form.CommandOK->text(), QStringLiteral("启动托管"));
    QVERIFY(form.CommandOK->isEnabled());
    QCOMPARE(form.MainKey->text(), QStringLiteral("电脑"));
    QVERIFY(form.SmsText->isHidden());

    const auto state = sentTo(*m_service, QStringLiteral("/api/monitor/third.asp"));
    // Opening asks for the hosting state exactly once, as a POST with the user id and token in the
    // body.
    QCOMPARE(state.size(), 1);
    QCOMPARE(state[0].method, QStringLiteral("POST"));
    QCOMPARE(state[0].body, QByteArray("userid=10001&token=") + loggedSecret(token()).toLatin1());

    const auto records = sentTo(*m_service, QStringLiteral("/api/monitor/offlist.asp"));
    QCOMPARE(records.size(), 1);
    const QDate today = QDate::currentDate();
    // The records range runs from six days before today at 00:00:00 to today at 23:59:59, so it
    // covers seven calendar days. For example, if today is 2024-03-11, starttime is 2024-03-05 and
    // endtime is 2024-03-11. %20 is the encoded space between date and time.
    QCOMPARE(records[0].body, QByteArray("userid=10001&token=") + loggedSecret(token()).toLatin1() + "&pagesize=100&starttime="
                                  + today.addDays(-6).toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                                  + "%2000:00:00&endtime=" + today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                                  + "%2023:59:59");
    // Records of the last seven days only, decoded, with their status texts.
    QVERIFY(form.ListView1->topLevelItemCount() > 0);
    // The window is expected to show between one and eight rows.
    QVERIFY(form.ListView1->topLevelItemCount() < 9);
    const QStringList statuses = {QStringLiteral("提单成功"), QStringLiteral("提单失败"), QStringLiteral("无需抓单")};
    for (int row = 0; row < form.ListView1->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = form.ListView1->topLevelItem(row);
        QVERIFY2(statuses.contains(item->text(4)), qPrintable(item->text(4)));
        // No '%' may remain in the first column, so the text has been decoded.
        QVERIFY(!item->text(0).contains(QLatin1Char('%')));
        // The time column must read two digits, a slash, two digits, a space and hh:mm.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(item->text(2)).hasMatch());
        // Column 5 repeats its text as a tooltip, so the full text can still be read when the
        // column cuts it off.
        QCOMPARE(item->toolTip(5), item->text(5));
    }

    m_service->clearRequests();
    // Each refresh click sends exactly one new records request.
    form.PicRefresh->click();
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/monitor/offlist.asp")).size(), 1);
}

// Each option's caption shows whole, and the record columns end inside the list.
void TestHosting::optionsAndColumnsFit()
{
    FormOffline &form = openWindow();
    for (QCheckBox *option : form.Check) {
        // sizeHint must fit the box's width, or the caption would be cut. Each box must also lie
        // inside the window.
        QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
        QVERIFY(form.rect().contains(option->geometry()));
    }
    // The total width of the header sections may not exceed the list's visible area, so no column
    // runs past the right edge.
    QVERIFY(form.ListView1->header()->length() <= form.ListView1->contentsRect().width());
}

void TestHosting::inputChecks_data()
{
    QTest::addColumn<bool>("emptyShop");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row breaks one input. focus names the widget expected to hold focus after the warning.
    QTest::newRow("no shop") << true << "电脑" << "123456" << "请先选择需要托管的淘宝店铺!" << "Offlist";
    QTest::newRow("no keyword") << false << "" << "123456" << "请先输入监控关键字!" << "MainKey";
    // A one-character keyword, and keywords containing '-' or '_', all get the same warning.
    QTest::newRow("one character") << false << "电" << "123456" << "监控关键字必须为2-10位字符且不能有特殊字符!"
                                   << "MainKey";
    QTest::newRow("dash") << false << "话-费" << "123456" << "监控关键字必须为2-10位字符且不能有特殊字符!"
                          << "MainKey";
    QTest::newRow("underscore") << false << "话_费" << "123456" << "监控关键字必须为2-10位字符且不能有特殊字符!"
                                << "MainKey";
    QTest::newRow("no password") << false << "电脑" << "" << "请输入交易密码!" << "PassWord";
}

void TestHosting::inputChecks()
{
    QFETCH(bool, emptyShop);
    QFETCH(QString, keyword);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormOffline &form = openWindow();
    form.activateWindow();
    if (emptyShop) {
        form.Offlist->clear();
        // clear removes the items, and setEditText empties the text shown, leaving the shop box
        // truly blank.
        form.Offlist->setEditText(QString());
    }
    form.MainKey->setText(keyword);
    form.PassWord->setText(password);
    // Cleared after opening, so only the message from this click is counted.
    MessageBox::clearRecords();
    form.CommandOK->click();
    const QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageBox::Warning);
    QCOMPARE(shown[0].title, QStringLiteral("警告"));
    QCOMPARE(shown[0].text, message);
    // A refused input sends no start/stop request.
    QVERIFY(switches().isEmpty());
    QWidget *focused = form.focusWidget();
    QVERIFY(focused);
    // Focus may land on a child of the named widget, such as the line edit inside an editable
    // combo box, so the parent's name is accepted too.
    QVERIFY2(focused->objectName() == focus || focused->parentWidget()->objectName() == focus,
             qPrintable(focused->objectName()));
}

void TestHosting::keywordField()
{
    FormOffline &form = openWindow();
    form.MainKey->clear();
    QTest::keyClicks(form.MainKey, QStringLiteral("a b c"));
    // Typed spaces are dropped.
    QCOMPARE(form.MainKey->text(), QStringLiteral("abc"));
    form.MainKey->setText(QStringLiteral("话\r\n费 充值"));
    // setText is filtered as well, so CR, LF and spaces are removed from text set by code, not
    // only from typed text.
    QCOMPARE(form.MainKey->text(), QStringLiteral("话费充值"));
    form.MainKey->clear();
    QTest::keyClicks(form.MainKey, QStringLiteral("0123456789abc"));
    // Thirteen characters typed, ten kept: the keyword stops growing at ten characters.
    QCOMPARE(form.MainKey->text(), QStringLiteral("0123456789"));
}

void TestHosting::startAndStop()
{
    // A fixed clock, so StartTime can be compared with exactly "2024-03-05 14:07:09".
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    FormOffline &form = openWindow();
    form.Check[0]->setChecked(true);
    // With options 0 and 4 ticked, the first and fifth flags in the query are 1 and the three in
    // between are 0.
    form.Check[4]->setChecked(true);
    form.PassWord->setText(QStringLiteral("123456"));
    form.CommandOK->click();

    QList<SentRequest> sent = switches();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("GET"));
    // Starting is a GET with everything in the query: the first shop's openid, switch=1 and the
    // options. The query is compared character for character, including the encoded keyword and
    // paypass. The password is not sent as typed.
    QCOMPARE(sent[0].query, QStringLiteral("userid=10001&token=%1&openid=TB10001&mainkey=%B5%E7%C4%D4&switch=1"
                                           "&norepeat=1&noloss=0&onlysix=0&autoclose=0&autorate=1"
                                           "&paypass=hidden-16-58fc264a")
                                .arg(loggedSecret(token())));
    QCOMPARE(form.OffStatus->text(), QStringLiteral("已托管"));
    QCOMPARE(form.CommandOK->text(), QStringLiteral("停止托管"));
    QVERIFY(!form.Offlist->isEnabled());
    QCOMPARE(form.StartTime->text(), QStringLiteral("2024-03-05 14:07:09"));
    QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageBox::Information);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("离线托管已成功启动")));
    QCOMPARE(form.PassWord->text(), QStringLiteral("123456")); // kept for the next request

    // Reopened, the window shows the hosted shop and the stored settings.
    auto *again = new FormOffline(m_client->folder.context, m_client->main);
    QCOMPARE(again->Offlist->currentText(), QStringLiteral("tovalu旗舰店"));
    QVERIFY(!again->Offlist->isEnabled());
    QCOMPARE(again->OffStatus->text(), QStringLiteral("已托管"));
    QCOMPARE(again->CommandOK->text(), QStringLiteral("停止托管"));
    QVERIFY(again->Check[0]->isChecked());
    QVERIFY(!again->Check[1]->isChecked());
    QVERIFY(again->Check[4]->isChecked());
    QVERIFY(again->StartTime->text() != QStringLiteral("-"));
    unloadForm(again);

    MessageBox::clearRecords();
    form.CommandOK->click();
    sent = switches();
    QCOMPARE(sent.size(), 2);
    // Stopping sends switch=0 and openid=1, with the same keyword and flags as the start.
    QCOMPARE(sent[1].query, QStringLiteral("userid=10001&token=%1&openid=1&mainkey=%B5%E7%C4%D4&switch=0"
                                           "&norepeat=1&noloss=0&onlysix=0&autoclose=0&autorate=1"
                                           "&paypass=hidden-16-58fc264a")
                                .arg(loggedSecret(token())));
    QCOMPARE(form.OffStatus->text(), QStringLiteral("未托管"));
    QCOMPARE(form.CommandOK->text(), QStringLiteral("启动托管"));
    QVERIFY(form.Offlist->isEnabled());
    QCOMPARE(form.Offlist->currentIndex(), 0);
    // Stopping shows no message.
    QVERIFY(MessageBox::records().isEmpty());
}

void TestHosting::changeOfShopNeedsSms()
{
    FormOffline &form = openWindow();
    form.PassWord->setText(QStringLiteral("123456"));
    form.CommandOK->click(); // hosts the first shop
    // Starting and stopping the first shop leaves it on record as the hosted shop, so starting
    // with the second shop is a change of shop.
    form.CommandOK->click(); // and stops
    QCOMPARE(form.CommandOK->text(), QStringLiteral("启动托管"));
    form.Offlist->setCurrentIndex(1);
    MessageBox::clearRecords();
    // Answers the question box with Yes, so the client asks for an SMS code.
    MessageBox::setNextAnswer(MessageBox::Yes);
    form.CommandOK->click();

    QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].icon, MessageBox::Question);
    QCOMPARE(shown[0].title, QStringLiteral("提示"));
    QCOMPARE(shown[0].text, QStringLiteral("本次操作有更换托管店铺行为,需短信验证才能启动,是否需要验证?"));
    QCOMPARE(shown[1].icon, MessageBox::Information);
    QVERIFY(shown[1].text.startsWith(QStringLiteral("短信已发送到您绑定的手机")));
    QVERIFY(shown[1].text.endsWith(QStringLiteral("上!")));
    // The start request for the new shop is still sent. The service's refusal is what leads to the
    // SMS step, and the status stays not hosted.
    QCOMPARE(switches().last().query.section(QLatin1Char('&'), 2, 2), QStringLiteral("openid=TB10002"));
    QCOMPARE(form.OffStatus->text(), QStringLiteral("未托管"));
    QVERIFY(!form.SmsText->isHidden());
    const auto sms = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0].method, QStringLiteral("GET"));
    // The first smscheck request carries no code; it only asks for an SMS to be sent.
    QCOMPARE(sms[0].query, QStringLiteral("userid=10001&token=%1").arg(loggedSecret(token())));

    // A code that is not six digits is refused before any request.
    MessageBox::clearRecords();
    form.SmsText->setText(QStringLiteral("12a456"));
    form.SmsCommand->click();
    QCOMPARE(MessageBox::records().constFirst().text, QStringLiteral("输入的短信须为6位数字"));
    // A code with a letter in it is refused on the client, and the smscheck count stays at one.
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp")).size(), 1);

    MessageBox::clearRecords();
    // The code the reference service actually issued, read back from the service.
    form.SmsText->setText(m_service->lastSmsCode());
    form.SmsCommand->click();
    QCOMPARE(MessageBox::records().constFirst().text, QStringLiteral("短信验证成功,请继续刚才的操作!"));
    // The check request adds vcode after the token.
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp")).last().query,
             QStringLiteral("userid=10001&token=%1&vcode=%2").arg(loggedSecret(token()), m_service->lastSmsCode()));
    QVERIFY(form.SmsText->isHidden());

    // After a successful check, the same start goes through for TB10002.
    form.CommandOK->click();
    QCOMPARE(form.OffStatus->text(), QStringLiteral("已托管"));
    QCOMPARE(switches().last().query.section(QLatin1Char('&'), 2, 2), QStringLiteral("openid=TB10002"));
}

void TestHosting::refusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Two refusals: the service rejects the wrong password, or an injected error500 fault makes
    // runoff.asp fail. The fault is still expected to raise a Critical box, but with empty text.
    QTest::newRow("wrong password") << "654321" << "" << "交易密码错误";
    QTest::newRow("error page") << "123456" << "error500" << "";
}

void TestHosting::refusals()
{
    QFETCH(QString, password);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    FormOffline &form = openWindow();
    form.PassWord->setText(password);
    if (!fault.isEmpty())
        m_service->admin(QStringLiteral("faults?path=/api/monitor/runoff.asp&kind=") + fault);
    form.CommandOK->click();
    const QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageBox::Critical);
    QCOMPARE(shown[0].title, QStringLiteral("失败"));
    QCOMPARE(shown[0].text, message);
    QVERIFY(!shown[0].text.contains(QStringLiteral("49ba59abbe56e057")));
    QCOMPARE(form.OffStatus->text(), QStringLiteral("未托管"));
    QCOMPARE(form.CommandOK->text(), QStringLiteral("启动托管"));
}

void TestHosting::secondPressWhileWaiting()
{
    FormOffline &form = openWindow();
    form.PassWord->setText(QStringLiteral("123456"));
    // The start reply is held back 400 ms. The 100 ms timer can only fire inside the first click,
    // which shows that the click keeps events running while it waits.
    m_service->admin(QStringLiteral("faults?path=/api/monitor/runoff.asp&kind=slow&delay_ms=400"));
    bool pressedWhileWaiting = false;
    QTimer::singleShot(100, &form, [&] {
        pressedWhileWaiting = form.switching();
        form.CommandOK->click();
    });
    form.CommandOK->click();
    QVERIFY(pressedWhileWaiting);
    // The second press during the wait sends nothing. Only one start request goes out, and only
    // one success message is shown.
    QCOMPARE(switches().size(), 1);
    QCOMPARE(form.OffStatus->text(), QStringLiteral("已托管"));
    QCOMPARE(MessageBox::records().size(), 1); // the one success message
}

void TestHosting::noShopBound()
{
    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/monitor/third.asp"),
                 "<status>0</status><infolist></infolist><mainkey></mainkey><ostatus>0</ostatus>");
    // API requests are sent to a canned server, which reports status 0 with an empty shop list.
    m_client->folder.context.api.setApiHost(canned.host());
    FormOffline &form = openWindow();
    QCOMPARE(form.Offlist->currentText(), FormOffline::NoShop);
    QVERIFY(!form.CommandOK->isEnabled());
    QCOMPARE(form.Offlist->toolTip(), QStringLiteral("点击刷新列表"));
    // With no shop, the box shows NoShop, start is disabled, and the keyword falls back to the
    // default even though the reply's mainkey is empty.
    QCOMPARE(form.MainKey->text(), QStringLiteral("电脑"));

    // The agent binds a shop in the portal, then clicks into the shop box.
    canned.serve(QStringLiteral("/api/monitor/third.asp"),
                 Gbk::encode(QStringLiteral("<status>0</status><infolist><info><bindaccount>新店</bindaccount>"
                                            "<openid>TB20001</openid></info></infolist>")));
    QFocusEvent focusIn(QEvent::FocusIn);
    // A focus-in event sent straight to the box refetches the list; no real change of focus is
    // needed.
    QCoreApplication::sendEvent(form.Offlist, &focusIn);
    QCOMPARE(form.Offlist->currentText(), QStringLiteral("新店"));
    QCOMPARE(form.shopIds(), QStringList{QStringLiteral("TB20001")});
    QVERIFY(form.CommandOK->isEnabled());
    QVERIFY(form.Offlist->toolTip().isEmpty());
    // With a shop listed, the focus asks nothing more.
    const int asked = int(canned.requests().size());
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(form.Offlist, &focusOut);
    QCOMPARE(int(canned.requests().size()), asked);
}

// A session the service no longer takes is not "no shop bound": the window
// stays closed and the agent is offered the login.
void TestHosting::sessionEnded_data()
{
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<int>("logins");
    QTest::newRow("logs in again") << MessageBox::Yes << 1;
    QTest::newRow("declines") << MessageBox::No << 0;
}

void TestHosting::sessionEnded()
{
    QFETCH(MessageBox::Answer, answer);
    QFETCH(int, logins);
    // An overwritten token makes the service refuse the session.
    m_client->folder.context.session.SessionToken = QStringLiteral("ended");
    // The main window's windows, but the login dialog is counted.
    struct LoginDialogs : StandIn<WindowOpener, MainWindowRoles>
    {
        using StandIn::StandIn;
        void showLoginDialog() override { ++opened; }
        int opened = 0;
    } dialogs(m_client->folder.context.windows);
    dialogs.main = m_client->main;
    // A reference, so the count is read after the click rather than copied now.
    const int &loginsOpened = dialogs.opened;
    int formsSeen = 0;
    QTimer watcher;
    // Polls every 10 ms and closes any FormOffline that appears, so a window opened while the
    // click runs cannot block the test. formsSeen counts how many appeared.
    connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget *form = openForm(QStringLiteral("FormOffline"))) {
            ++formsSeen;
            form->close();
        }
    });
    watcher.start(10);
    MessageBox::setNextAnswer(answer);

    m_client->main->Icon3->click();

    QCOMPARE(formsSeen, 0);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Question);
    QCOMPARE(MessageBox::records().first().text, QStringLiteral("登录已失效,是否重新登录?"));
    // Yes opens the login dialog once; No opens none.
    QCOMPARE(loginsOpened, logins);
    // Nothing more is asked of a session the service refused.
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/monitor/third.asp")).size(), 1);
    QVERIFY(sentTo(*m_service, QStringLiteral("/api/monitor/offlist.asp")).isEmpty());

    // The window itself never claims that no shop is bound.
    FormOffline &form = openWindow();
    // Opened directly, the window shows SessionEnded, not NoShop, and cannot start.
    QCOMPARE(form.Offlist->currentText(), FormOffline::SessionEnded);
    QVERIFY(!form.CommandOK->isEnabled());
    QVERIFY(form.sessionEnded());
}

void TestHosting::icon3()
{
    // Logged in, Icon3 opens the window modally.
    QTimer closer;
    int seen = 0;
    // Closes the window shortly after it opens, so the modal click can return. seen counts the
    // windows found.
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *form = openForm(QStringLiteral("FormOffline"))) {
            ++seen;
            form->close();
        }
    });
    closer.start(10);
    m_client->main->Icon3->click();
    QCOMPARE(seen, 1);
    // Opening through Icon3 asks for the state once, like opening the window directly.
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/monitor/third.asp")).size(), 1);
}

QTEST_MAIN(TestHosting)
#include "test_hosting.moc"

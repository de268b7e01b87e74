// Logging in: the login dialog, the automatic login and its watchdog, what
// goes over the wire, and what a successful login shows.

#include "GuiFixture.h"
#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/FormLogin.h"
#include "account/LoginPrompt.h"
#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "app/FormMain.h"
#include "recharge/RechargePanel.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// Collects only the text of each recorded message box, in the order shown, so a test can compare
// the whole sequence in one QCOMPARE. An empty list means no box appeared since the last
// clearRecords.
QStringList messageTexts()
{
    QStringList texts;
    for (const MessageBox::Record &record : MessageBox::records())
        texts << record.text;
    return texts;
}

// Expected security reminder text. Comparison is by exact string equality, so the embedded \r\n
// pairs must match what the client shows.
const QString kReminder = QStringLiteral("您尚未绑定本机硬件地址或Vardo，存在重大安全风险！\r\n\r\n"
                                         "为了保障您的资金安全，是否需要立即绑定？\r\n\r\n"
                                         "如确认自行承担资金风险，点击“取消”后不再提示该信息！");
// Expected clock warning text. clockWarning_data keeps exactly six hours on the silent side and
// seven and a half hours on the warned side.
const QString kClockWarning = QStringLiteral("本机时间与服务器时间相差6小时以上,请及时调整避免软件出错!");
} // namespace

// Each test function gets a freshly started service in init, and cleanup resets the clock and
// stops that service. Message boxes stay scripted for the whole run.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any init. Every test then reads MessageBox::records(), and several queue
    // the next answer with setNextAnswer instead of clicking a box.
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup();

    void loginByHand_data();
    void loginByHand();
    void wireBytes();
    void refusedLoginKeepsSession();
    void automaticLogin_data();
    void automaticLogin();
    void watchdogLogsInWhenServiceReturns();
    void networkFailureByHand();
    void rememberedHash_data();
    void rememberedHash();
    void dialogRules();
    void clockWarning_data();
    void clockWarning();
    void editionTable_data();
    void editionTable();
    void securityReminder_data();
    void securityReminder();
    void noticeOnlyWhenDatedToday();
    void loginPromptBlinksThenOpensDialog();
    void accountNameClick();
    void onePressOneLogin_data();
    void onePressOneLogin();
    void noSecondLoginWhileOneRuns_data();
    void noSecondLoginWhileOneRuns();
    void nameWithoutServiceName();
    void sessionToolsStartPrompt_data();
    void sessionToolsStartPrompt();

private:
    // Owned here and replaced in every init. Faults injected through admin and account changes
    // made with setAccount therefore apply only to the test that made them.
    std::unique_ptr<ServiceProcess> m_service;
};

// Records are cleared before the service starts, so boxes left by an earlier test are not counted.
// A failed start fails the test before its body runs.
void TestLogin::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestLogin::cleanup()
{
    // Clears the time that noticeOnlyWhenDatedToday moves forward, then stops that test's service.
    Clock::setNow(QDateTime());
    stopService(m_service);
}

// Two seeded accounts. demo gets the security reminder; the mobile number is bound to a key, so it
// gets none. The columns give what the account panel must show for each.
void TestLogin::loginByHand_data()
{
    QTest::addColumn<QString>("loginName");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("reminded");

    QTest::newRow("demo") << QStringLiteral("demo") << QStringLiteral("demo") << QStringLiteral("Tavo版")
                          << QStringLiteral("500.00") << QStringLiteral("1280") << QStringLiteral("剩3次") << true;
    QTest::newRow("mobile number, key bound")
        << QStringLiteral("13800138000") << QStringLiteral("13800138000") << QStringLiteral("Cadra版")
        << QStringLiteral("120.00") << QStringLiteral("300") << QStringLiteral("剩0次") << false;
}

// Drives a login through the dialog: fill both fields, keep the password, answer No to the
// reminder. It then checks that the dialog is gone, the panel is filled, orders and notices are
// fetched, and the ini keys are written.
void TestLogin::loginByHand()
{
    QFETCH(QString, loginName);
    QFETCH(QString, shownName);
    QFETCH(QString, edition);
    QFETCH(QString, balance);
    QFETCH(QString, points);
    QFETCH(QString, discount);
    QFETCH(bool, reminded);

    Client client(*m_service);
    FormMain &main = client.open();
    FormLogin &dialog = client.loginDialog();
    // A QPointer becomes null when its object is deleted. This lets the test tell that a
    // successful login disposes of the dialog without touching a dangling reference.
    QPointer<FormLogin> dialogAlive(&dialog);
    dialog.LoginName->setText(loginName);
    dialog.PassWord->setText(QStringLiteral("123456"));
    dialog.SavePass->setChecked(true);
    // Queued before the click so the reminder, if it appears, is answered No. That keeps
    // securitySettingsShown at 0, and NoSafeInfo is not written.
    MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    // Processes pending deferred deletions, so a dialog removed with deleteLater is really gone
    // before dialogAlive is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(dialogAlive.isNull());
    QVERIFY(client.session().loggedIn());
    QVERIFY(main.isVisible());
    AccountPanel &panel = main.accountPanel();
    QCOMPARE(panel.UserName->text(), shownName);
    QCOMPARE(panel.UserName->toolTip(), QStringLiteral("用户编号:") + client.session().SessionUserId);
    // The arrow cursor shows the name is no longer a login link once logged in. accountNameClick
    // checks that a click then opens nothing.
    QCOMPARE(panel.UserName->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(panel.UserLevel->text(), edition);
    QVERIFY(!panel.LevelImage->isHidden());
    QVERIFY(!panel.LevelTips->isHidden());
    QCOMPARE(panel.UserBalance->text(), balance);
    QCOMPARE(panel.JiFen->text(), points);
    QCOMPARE(panel.DisTimes->text(), discount);
    // All four recharge frames must be enabled after login; the test assumes indices 0 to 3 exist.
    for (int i = 0; i < 4; ++i)
        QVERIFY(main.recharge().FrameCZ[i]->isEnabled());
    // A successful login fetches the order list exactly once.
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/order/list.asp")).size(), 1);
    // The seeded world has a notice dated today.
    QCOMPARE(client.noticesShown, 1);
    // For demo the reminder is the only box shown; the key-bound account shows no box at all.
    QCOMPARE(messageTexts(), reminded ? QStringList{kReminder} : QStringList());
    QCOMPARE(client.securitySettingsShown, 0);

    QCOMPARE(client.folder.get(IniKey::LoginName), loginName);
    // The folder stores the hash, not the typed 123456. AutoLogin stays "0" because the dialog box
    // was left unchecked, and Server is "0" for the first server.
    QCOMPARE(client.folder.get(IniKey::PassWord), DemoPasswordHash);
    QCOMPARE(client.folder.get(IniKey::SavePass), QStringLiteral("1"));
    QCOMPARE(client.folder.get(IniKey::AutoLogin), QStringLiteral("0"));
    QCOMPARE(client.folder.get(IniKey::Server), QStringLiteral("0"));
}

// Checks the exact requests a login produces. login.asp is a GET with a query string; information
// and balance are POSTs whose bodies are built from the new user id and token.
void TestLogin::wireBytes()
{
    Client client(*m_service);
    // Silences the security reminder, so no box interrupts the direct Login calls below.
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    // Requests sent while opening the main window are dropped, so the counts below cover only the
    // two Login calls.
    m_service->clearRequests();

    // A refused name with a blank and Chinese characters travels percent-encoded as GBK.
    QCOMPARE(main.login()->Login(QStringLiteral("代理 a"), DemoPasswordHash), QStringLiteral("用户名或密码错误"));
    // Login returns "0" on success and the server's message on refusal, as the call above shows.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));

    const QList<SentRequest> logins = sentTo(*m_service, QStringLiteral("/api/user/login.asp"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(logins[0].method, QStringLiteral("GET"));
    // Parameter order is loginname, password, ver. The blank in the name travels as '+'. The
    // password field carries what loggedSecret makes of the hash, the same form rememberedHash
    // matches against.
    QCOMPARE(logins[0].query, QStringLiteral("loginname=%B4%FA%C0%ED+a&password=hidden-16-58fc264a&ver=167"));
    QCOMPARE(logins[1].query, QStringLiteral("loginname=demo&password=hidden-16-58fc264a&ver=167"));

    // Built from the session after the second, successful login. Both POST bodies must start with
    // exactly this text, including the spaces around '=' and '&'.
    const QString identity = QStringLiteral("UserId = %1 & Token = %2")
                                 .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken));
    QCOMPARE(client.session().SessionUserId, QStringLiteral("10001"));
    // The token handed out by the service is 32 characters long.
    QCOMPARE(client.session().SessionToken.size(), 32);

    const QList<SentRequest> information = sentTo(*m_service, QStringLiteral("/api/user/information.asp"));
    QCOMPARE(information.size(), 1);
    QCOMPARE(information[0].method, QStringLiteral("POST"));
    // The information body adds the fixed hardware address after the identity. toLatin1 is needed
    // because the recorded body is raw bytes.
    QCOMPARE(information[0].body, (identity + QStringLiteral(" & MAC = ") + FixedHardwareAddress).toLatin1());

    const QList<SentRequest> balance = sentTo(*m_service, QStringLiteral("/api/user/balance.asp"));
    QCOMPARE(balance.size(), 1);
    QCOMPARE(balance[0].method, QStringLiteral("POST"));
    QCOMPARE(balance[0].body, identity.toLatin1());

    const QList<SentRequest> notices = sentTo(*m_service, QStringLiteral("/page/common/noticelist.asp"));
    QCOMPARE(notices.size(), 1);
    // Notices are asked for one per page, so only the newest one comes back.
    // noticeOnlyWhenDatedToday depends on that one notice's date.
    QCOMPARE(notices[0].query, QStringLiteral("sysid=2&pagesize=1"));
}

// A refused login through the dialog must leave the earlier session in place. It shows a single
// critical box and keeps the dialog open with its login button usable again.
void TestLogin::refusedLoginKeepsSession()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    QCOMPARE(main.login()->Login(QStringLiteral("13800138000"), DemoPasswordHash), QStringLiteral("0"));
    // The session from the successful direct login; its id and token are compared field by field
    // after the refusal.
    const Session before = client.session();

    FormLogin &dialog = client.loginDialog();
    dialog.LoginName->setText(QStringLiteral("frozen"));
    dialog.PassWord->setText(QStringLiteral("123456"));
    // Clears first so only boxes raised by the dialog login are counted.
    MessageBox::clearRecords();
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);

    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Critical);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("失败"));
    QCOMPARE(MessageBox::records().first().text, QStringLiteral("该帐号已被冻结,请联系客服处理"));
    QVERIFY(openForm(QStringLiteral("FormLogin")));
    QVERIFY(dialog.Command1->isEnabled());
    QCOMPARE(client.session().SessionUserId, before.SessionUserId);
    QCOMPARE(client.session().SessionToken, before.SessionToken);
    // LoginName stays empty. Neither the direct Login call above nor the refused dialog login
    // wrote a name to the folder.
    QCOMPARE(client.folder.get(IniKey::LoginName), QString());
}

// Each row sets the command line, AutoLogin, the stored hash and the Server index. primaryAnswers
// false points the primary host at an unreachable port, so in that row only the backup server can
// succeed.
void TestLogin::automaticLogin_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("autoLogin");
    QTest::addColumn<QString>("passwordHash");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("primaryAnswers");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("shown");

    const QString hash = DemoPasswordHash;
    QTest::newRow("logs in and shows") << QStringList() << QStringLiteral("1") << hash << QString() << true << true
                                       << true;
    QTest::newRow("/start stays hidden") << QStringList{QStringLiteral("/start")} << QStringLiteral("1") << hash
                                         << QString() << true << true << false;
    QTest::newRow("without a remembered password") << QStringList() << QStringLiteral("1") << QString() << QString()
                                                   << true << false << false;
    QTest::newRow("switched off") << QStringList() << QStringLiteral("0") << hash << QString() << true << false
                                  << false;
    QTest::newRow("backup server") << QStringList() << QStringLiteral("1") << hash << QStringLiteral("1") << false
                                   << true << true;
    QTest::newRow("unknown server means primary") << QStringList() << QStringLiteral("1") << hash
                                                  << QStringLiteral("7") << true << true << true;
}

// Client::open runs the automatic login itself. The test checks whether it logged in, how many
// login requests reached the service, and whether the window is shown. It also checks that no box
// appeared and no watchdog was left running.
void TestLogin::automaticLogin()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, autoLogin);
    QFETCH(QString, passwordHash);
    QFETCH(QString, server);
    QFETCH(bool, primaryAnswers);
    QFETCH(bool, loggedIn);
    QFETCH(bool, shown);

    Client client(*m_service, arguments);
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, passwordHash);
    client.folder.set(IniKey::AutoLogin, autoLogin);
    client.folder.set(IniKey::Server, server);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    if (!primaryAnswers)
        client.folder.set(IniKey::PrimaryApiHost, QStringLiteral("127.0.0.1:1"));
    // Cleared before open so the count below covers only the automatic login.
    m_service->clearRequests();

    FormMain &main = client.open();
    QCOMPARE(client.session().loggedIn(), loggedIn);
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/login.asp")).size(), loggedIn ? 1 : 0);
    QCOMPARE(main.isVisible(), shown);
    // Without a session the name label shows AccountPanel::LogInCaption instead of an account
    // name.
    QCOMPARE(main.accountPanel().UserName->text(), loggedIn ? QStringLiteral("demo") : AccountPanel::LogInCaption);
    // An automatic login shows no message.
    QVERIFY(MessageBox::records().isEmpty());
    // In every row the watchdog is off. Either the login succeeded, or no attempt was made because
    // the password was missing or AutoLogin was off.
    QVERIFY(!main.login()->TimerNetWork->isActive());
}

// The automatic login fails while logins are dropped, which starts the TimerNetWork watchdog at
// 10000 ms. A later tick, once faults are cleared, logs in silently and stops the timer.
void TestLogin::watchdogLogsInWhenServiceReturns()
{
    Client client(*m_service);
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, DemoPasswordHash);
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    // The service drops every login until it "comes back".
    m_service->admin(QStringLiteral("faults?path=/api/user/login.asp&kind=drop&count=1000"));

    FormMain &main = client.open();
    // The timer is looked up by object name among the main window's children, so its name must
    // stay TimerNetWork.
    QTimer *watchdog = main.findChild<QTimer *>(QStringLiteral("TimerNetWork"));
    QVERIFY(watchdog);
    QVERIFY(!client.session().loggedIn());
    QVERIFY(watchdog->isActive());
    QCOMPARE(watchdog->interval(), 10000);

    // Still down at the first tick: it keeps trying.
    main.login()->onTimerNetWork();
    QVERIFY(!client.session().loggedIn());
    QVERIFY(watchdog->isActive());

    // kind=none removes the drop fault, so the next tick's login goes through.
    m_service->admin(QStringLiteral("faults?kind=none"));
    main.login()->onTimerNetWork();
    QVERIFY(client.session().loggedIn());
    QVERIFY(!watchdog->isActive());
    QCOMPARE(main.accountPanel().UserName->text(), QStringLiteral("demo"));
    QVERIFY(MessageBox::records().isEmpty());
}

// When the host cannot be reached, Login returns SessionLogin::NetworkFailure. The watchdog starts
// only if AutoLogin is "1", and a dialog login then shows the network failure box.
void TestLogin::networkFailureByHand()
{
    Client client(*m_service);
    FormMain &main = client.open();
    // Redirected after open, so opening the main window still used the working service.
    client.folder.context.api.setApiHost(QStringLiteral("127.0.0.1:1"));

    // Without automatic login the watchdog stays off; with it, it starts.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), SessionLogin::NetworkFailure);
    QVERIFY(!main.login()->TimerNetWork->isActive());
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), SessionLogin::NetworkFailure);
    QVERIFY(main.login()->TimerNetWork->isActive());

    // The dialog's first server is the primary host (see dialogRules), so this makes the dialog
    // login fail as well.
    client.folder.set(IniKey::PrimaryApiHost, QStringLiteral("127.0.0.1:1"));
    FormLogin &dialog = client.loginDialog();
    dialog.LoginName->setText(QStringLiteral("demo"));
    dialog.PassWord->setText(QStringLiteral("123456"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QCOMPARE(messageTexts(), QStringList{QStringLiteral("网络故障,无法登录!")});
    QVERIFY(!client.session().loggedIn());
}

// stored is the ini PassWord and shownInField what the password field loads with. A 16-character
// value such as wrongHash is shown as the mask, while the 6-character row loads an empty field.
// sentHash is the hash expected on the wire.
void TestLogin::rememberedHash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownInField");
    QTest::addColumn<QString>("typed"); // "" leaves the field as loaded
    QTest::addColumn<bool>("savePass");
    QTest::addColumn<QString>("sentHash");
    QTest::addColumn<QString>("storedAfter"); // "-" when the login fails and nothing is written

    const QString wrongHash = QStringLiteral("0123456789abcdef");
    QTest::newRow("asterisks untouched send the stored hash")
        << DemoPasswordHash << FormLogin::RememberedMask << QString() << true << DemoPasswordHash << DemoPasswordHash;
    QTest::newRow("typed password replaces the stored hash")
        << wrongHash << FormLogin::RememberedMask << QStringLiteral("123456") << true << DemoPasswordHash
        << DemoPasswordHash;
    // The stale hash is sent as it is and refused, so storedAfter is "-" and PassWord keeps the
    // old value.
    QTest::newRow("a stale stored hash is sent as it is")
        << wrongHash << FormLogin::RememberedMask << QString() << true << wrongHash << QStringLiteral("-");
    // Unchecking SavePass before a successful login leaves PassWord empty afterwards.
    QTest::newRow("not remembered: nothing stored after login")
        << DemoPasswordHash << FormLogin::RememberedMask << QString() << false << DemoPasswordHash << QString();
    QTest::newRow("a stored value of another length is no hash")
        << QStringLiteral("123456") << QString() << QStringLiteral("123456") << true << DemoPasswordHash
        << DemoPasswordHash;
}

// Seeds the folder with a remembered login, checks how the dialog loads it, optionally types a
// password, sets SavePass, then logs in once. It then checks the sent secret and the stored
// password.
void TestLogin::rememberedHash()
{
    QFETCH(QString, stored);
    QFETCH(QString, shownInField);
    QFETCH(QString, typed);
    QFETCH(bool, savePass);
    QFETCH(QString, sentHash);
    QFETCH(QString, storedAfter);

    Client client(*m_service);
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, stored);
    client.folder.set(IniKey::SavePass, QStringLiteral("1"));
    client.folder.set(IniKey::AutoLogin, QStringLiteral("0"));
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    client.open();
    FormLogin &dialog = client.loginDialog();
    QCOMPARE(dialog.LoginName->text(), QStringLiteral("demo"));
    QCOMPARE(dialog.PassWord->text(), shownInField);
    QVERIFY(dialog.SavePass->isChecked());

    // With nothing typed the mask stays in the field, which is what makes the dialog send the
    // stored hash.
    if (!typed.isEmpty())
        dialog.PassWord->setText(typed);
    dialog.SavePass->setChecked(savePass);
    m_service->clearRequests();
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);

    const QList<SentRequest> logins = sentTo(*m_service, QStringLiteral("/api/user/login.asp"));
    QCOMPARE(logins.size(), 1);
    // Matching with '&' on both sides bounds the value, so a secret that only starts with the
    // expected one does not pass.
    QVERIFY(logins[0].query.contains(QStringLiteral("&password=") + loggedSecret(sentHash) + QStringLiteral("&")));
    // The "-" marker means the login failed and PassWord must still hold what was seeded.
    if (storedAfter == QLatin1String("-"))
        QCOMPARE(client.folder.get(IniKey::PassWord), stored);
    else
        QCOMPARE(client.folder.get(IniKey::PassWord), storedAfter);
}

// Covers the dialog's rules: the checkbox coupling, the fallback for an unknown server index and
// the trimming of the name. It also covers the expanding settings frame, the connection test, the
// warnings for empty fields and the two web links.
void TestLogin::dialogRules()
{
    Client client(*m_service);
    client.folder.set(IniKey::SavePass, QStringLiteral("0"));
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    client.folder.set(IniKey::Server, QStringLiteral("7"));
    client.open();
    FormLogin &dialog = client.loginDialog();

    // Automatic login needs the remembered password.
    QVERIFY(!dialog.AutoLogin->isChecked());
    dialog.AutoLogin->setChecked(true);
    QVERIFY(!dialog.AutoLogin->isChecked());
    dialog.SavePass->setChecked(true);
    dialog.AutoLogin->setChecked(true);
    dialog.SavePass->setChecked(false);
    QVERIFY(!dialog.AutoLogin->isChecked());

    // An unknown server index shows the first server.
    QCOMPARE(dialog.Server->currentIndex(), 0);
    QCOMPARE(dialog.serverHost(), m_service->host());

    // Blanks and CR/LF are removed as the name is set: " de\r\nmo " becomes "demo".
    dialog.LoginName->setText(QStringLiteral(" de\r\nmo "));
    QCOMPARE(dialog.LoginName->text(), QStringLiteral("demo"));

    // The Setting button toggles FrameLogin, growing the dialog by twips(1100) and shrinking it
    // back to the same height.
    QVERIFY(dialog.FrameLogin->isHidden());
    const int closedHeight = dialog.height();
    QTest::mouseClick(dialog.Setting, Qt::LeftButton);
    QVERIFY(!dialog.FrameLogin->isHidden());
    QCOMPARE(dialog.height(), closedHeight + twips(1100));
    QTest::mouseClick(dialog.Setting, Qt::LeftButton);
    QCOMPARE(dialog.height(), closedHeight);

    // The first test hits the working primary and shows the normal-access box. Index 1 is then the
    // backup host, made unreachable, which yields the critical box.
    dialog.onVTest();
    client.folder.set(IniKey::BackupApiHost, QStringLiteral("127.0.0.1:1"));
    dialog.Server->setCurrentIndex(1);
    dialog.onVTest();
    QCOMPARE(MessageBox::records().size(), 2);
    QCOMPARE(MessageBox::records()[0].title, QStringLiteral("提示"));
    QCOMPARE(MessageBox::records()[0].text, QStringLiteral("正常访问!"));
    QCOMPARE(MessageBox::records()[1].icon, MessageBox::Critical);
    QCOMPARE(MessageBox::records()[1].text, QStringLiteral("您可能连不上这台服务器!"));

    // Each empty field gets its own warning: first the name, then the password once the name is
    // filled.
    MessageBox::clearRecords();
    dialog.LoginName->clear();
    dialog.onCommand1();
    dialog.LoginName->setText(QStringLiteral("demo"));
    dialog.PassWord->clear();
    dialog.onCommand1();
    QCOMPARE(messageTexts(), (QStringList{QStringLiteral("请输入登录帐号名"), QStringLiteral("请输入登录密码")}));
    QCOMPARE(MessageBox::records()[0].title, QStringLiteral("警告"));

    // RegUser and CallPass open pages on the service host through the folder's shell, in click
    // order.
    QTest::mouseClick(dialog.RegUser, Qt::LeftButton);
    QTest::mouseClick(dialog.CallPass, Qt::LeftButton);
    QCOMPARE(client.folder.shell().opened,
             (QStringList{QStringLiteral("http://%1/umc/reg/phone/").arg(m_service->host()),
                          QStringLiteral("http://%1/umc/forgot/password/").arg(m_service->host())}));
}

// 6 * 3600 = 21600 s, exactly six hours, stays silent, while 27000 s (seven and a half hours)
// warns whether the client is ahead or behind.
void TestLogin::clockWarning_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("warned");

    QTest::newRow("in step") << 0 << false;
    QTest::newRow("six hours") << 6 * 3600 << false;
    QTest::newRow("seven and a half hours") << 7 * 3600 + 1800 << true;
    QTest::newRow("seven and a half hours behind") << -(7 * 3600 + 1800) << true;
}

void TestLogin::clockWarning()
{
    QFETCH(int, offsetSeconds);
    QFETCH(bool, warned);

    // The offset is set for this account on the service before the client starts.
    setAccount(*m_service, QStringLiteral("13800138000"), QStringLiteral("clock_offset=%1").arg(offsetSeconds));
    Client client(*m_service);
    FormMain &main = client.open();
    QCOMPARE(main.login()->Login(QStringLiteral("13800138000"), DemoPasswordHash), QStringLiteral("0"));

    QCOMPARE(messageTexts(), warned ? QStringList{kClockWarning} : QStringList());
    if (warned)
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
    // The login goes on after the warning.
    QCOMPARE(main.accountPanel().UserBalance->text(), QStringLiteral("120.00"));
}

// Each row's code is applied on top of edition "3". Codes 4 and 5 hide the tip, code 5 also hides
// the picture, and unknown or empty codes keep Cadra.
void TestLogin::editionTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("tip");

    // Each code is applied after "3" (Cadra版, picture and tip shown).
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("Tavo版") << true << true;
    QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("Pelin版") << true << true;
    QTest::newRow("2") << QStringLiteral("2") << QStringLiteral("Zorin版") << true << true;
    QTest::newRow("4 hides the tip") << QStringLiteral("4") << QStringLiteral("Quill版") << true << false;
    QTest::newRow("5 hides the picture too") << QStringLiteral("5") << QStringLiteral("Vexel版") << false << false;
    QTest::newRow("unknown changes nothing") << QStringLiteral("9") << QStringLiteral("Cadra版") << true << true;
    QTest::newRow("empty changes nothing") << QString() << QStringLiteral("Cadra版") << true << true;
}

void TestLogin::editionTable()
{
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(bool, picture);
    QFETCH(bool, tip);

    Client client(*m_service);
    AccountPanel &panel = client.open().accountPanel();
    // Starting from "3" gives a known state, so an unknown or empty code can be seen to change
    // nothing. The Cadra picture is kept for comparison.
    panel.showEdition(QStringLiteral("3"));
    const QImage cadra = panel.LevelImage->pixmap().toImage();
    panel.showEdition(code);

    QCOMPARE(panel.UserLevel->text(), caption);
    QCOMPARE(!panel.LevelImage->isHidden(), picture);
    QCOMPARE(!panel.LevelTips->isHidden(), tip);
    QCOMPARE(panel.LevelTips->movie()->state() == QMovie::Running, tip); // a hidden badge does not animate
    // While a picture is shown, it equals the Cadra one only when the caption is still Cadra, so
    // every known code other than "3" swaps the picture.
    if (picture)
        QCOMPARE(panel.LevelImage->pixmap().toImage() == cadra, caption == QStringLiteral("Cadra版"));
}

// The reminder is asked for balances of 300.00 or more but not at 299.99, and not when the account
// is bound to this machine or a key. Only Cancel, or an earlier silencing, leaves NoSafeInfo at
// "1".
void TestLogin::securityReminder_data()
{
    QTest::addColumn<QString>("accountChanges");
    QTest::addColumn<QString>("noSafeInfo");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("settingsOpened");
    QTest::addColumn<QString>("noSafeInfoAfter");

    QTest::newRow("yes opens the security page") << QString() << QString() << int(MessageBox::Yes) << true << true
                                                 << QString();
    QTest::newRow("no does nothing") << QString() << QString() << int(MessageBox::No) << true << false << QString();
    QTest::newRow("cancel silences it for good") << QString() << QString() << int(MessageBox::Cancel) << true
                                                 << false << QStringLiteral("1");
    QTest::newRow("silenced") << QString() << QStringLiteral("1") << int(MessageBox::Yes) << false << false
                              << QStringLiteral("1");
    QTest::newRow("exactly 300.00") << QStringLiteral("balance=300.00") << QString() << int(MessageBox::No) << true
                                    << false << QString();
    QTest::newRow("below 300") << QStringLiteral("balance=299.99") << QString() << int(MessageBox::Yes) << false
                               << false << QString();
    QTest::newRow("bound to this machine") << QStringLiteral("mac=") + FixedHardwareAddress << QString()
                                           << int(MessageBox::Yes) << false << false << QString();
    QTest::newRow("bound to a key") << QStringLiteral("ukey=0123456789ABCDEF0123456789ABCDEF") << QString()
                                    << int(MessageBox::Yes) << false << false << QString();
}

// Optionally changes the demo account on the service, seeds NoSafeInfo, then logs in directly with
// a queued answer. It checks whether the reminder was asked, what it looked like, and what the
// answer did.
void TestLogin::securityReminder()
{
    QFETCH(QString, accountChanges);
    QFETCH(QString, noSafeInfo);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, settingsOpened);
    QFETCH(QString, noSafeInfoAfter);

    // Rows without changes use the seeded demo account, which has a 500.00 balance and no binding.
    if (!accountChanges.isEmpty())
        setAccount(*m_service, QStringLiteral("demo"), accountChanges);
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, noSafeInfo);
    FormMain &main = client.open();
    // Used only in rows where the reminder actually appears.
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));

    QCOMPARE(messageTexts(), asked ? QStringList{kReminder} : QStringList());
    if (asked) {
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Question);
        QCOMPARE(MessageBox::records().first().title, QStringLiteral("提示"));
        // The reminder is a question box with Yes, No and Cancel buttons, titled as a prompt.
        QCOMPARE(MessageBox::records().first().buttons, MessageBox::YesNoCancel);
    }
    // Only Yes opens the security settings, and only when the reminder was asked.
    QCOMPARE(client.securitySettingsShown, settingsOpened ? 1 : 0);
    QCOMPARE(client.folder.get(IniKey::NoSafeInfo), noSafeInfoAfter);
}

void TestLogin::noticeOnlyWhenDatedToday()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    // The seeded notice is dated today, so the first login shows it once.
    QCOMPARE(client.noticesShown, 1);

    // A day later the newest notice is yesterday's (the clock warning that comes with it aside).
    Clock::setNow(QDateTime::currentDateTime().addDays(1));
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    // The count stays at 1, so the second login showed no notice.
    QCOMPARE(client.noticesShown, 1);
}

// Clicking Deposit without a session starts TimerLogin at 300 ms instead of acting. The ticks
// blink the name, and the last tick opens the login dialog modally, stops the timer, restores blue
// and removes FormNotice.
void TestLogin::loginPromptBlinksThenOpensDialog()
{
    Client client(*m_service);
    FormMain &main = client.open();
    AccountPanel &panel = main.accountPanel();
    // A dialog with the FormNotice object name on the main window; the last tick is expected to
    // delete it.
    QPointer<QDialog> notice = new QDialog(&main);
    notice->setObjectName(QStringLiteral("FormNotice"));
    notice->show();

    // A feature that needs a session starts the prompt instead of acting.
    QTest::mouseClick(panel.Deposit, Qt::LeftButton);
    QTimer *prompt = main.findChild<QTimer *>(QStringLiteral("TimerLogin"));
    QVERIFY(prompt && prompt->isActive());
    QCOMPARE(prompt->interval(), 300);
    // The deposit click opened no page through the shell.
    QVERIFY(client.folder.shell().opened.isEmpty());

    // Ticks 1 to BlinkTicks - 1: odd ticks show red at 12 pt, even ticks blue at 9 pt, and no
    // dialog opens yet. ensurePolished applies pending style changes before the palette is read.
    for (int tick = 1; tick < LoginPrompt::BlinkTicks; ++tick) {
        main.loginPrompt()->onTimerLogin();
        panel.UserName->ensurePolished();
        const bool red = tick % 2 == 1;
        QCOMPARE(panel.UserName->palette().color(QPalette::WindowText), red ? QColor(255, 0, 0) : QColor(0, 0, 255));
        QCOMPARE(panel.UserName->font().pointSize(), red ? 12 : 9);
        QVERIFY(!openForm(QStringLiteral("FormLogin")));
    }

    // Queued before the last tick with a zero-delay timer, so it runs once the event loop turns,
    // inside the dialog's own loop if it is shown modally. Closing the dialog lets onTimerLogin
    // return.
    bool openedModal = false;
    QTimer::singleShot(0, this, [&openedModal] {
        QWidget *dialog = openForm(QStringLiteral("FormLogin"));
        openedModal = dialog && dialog->isModal();
        if (dialog)
            dialog->close();
    });
    main.loginPrompt()->onTimerLogin();
    // Flushes deferred deletions so the FormNotice dialog is really gone when the QPointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(openedModal);
    QVERIFY(!prompt->isActive());
    QVERIFY(notice.isNull());
    QCOMPARE(panel.UserName->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// Before login, TimerAtLog runs with AtLogLimit between 0 and 98. Clicking the name opens the
// modal login dialog and stops that timer; after a login, a click opens nothing.
void TestLogin::accountNameClick()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    QVERIFY(main.TimerAtLog->isActive());
    QVERIFY(main.AtLogLimit >= 0 && main.AtLogLimit <= 98);

    bool openedModal = false;
    // Same pattern as in loginPromptBlinksThenOpensDialog: the check runs inside the modal
    // dialog's loop and closes it so the click can return.
    QTimer::singleShot(0, this, [&openedModal] {
        QWidget *dialog = openForm(QStringLiteral("FormLogin"));
        openedModal = dialog && dialog->isModal();
        if (dialog)
            dialog->close();
    });
    QTest::mouseClick(main.accountPanel().UserName, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openedModal);
    // Any click on the name ends the promotional timer.
    QVERIFY(!main.TimerAtLog->isActive());

    // Logged in, the name is only a name.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    QTest::mouseClick(main.accountPanel().UserName, Qt::LeftButton);
    QVERIFY(!openForm(QStringLiteral("FormLogin")));
}

// Enter in the password field logs in once, Enter in the name field sends nothing, and clicking
// the login button logs in once.
void TestLogin::onePressOneLogin_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("logins");

    QTest::newRow("Enter in the password") << QStringLiteral("password") << 1;
    QTest::newRow("Enter in the login name") << QStringLiteral("name") << 0;
    QTest::newRow("click on 登录") << QStringLiteral("click") << 1;
}

void TestLogin::onePressOneLogin()
{
    QFETCH(QString, way);
    QFETCH(int, logins);

    Client client(*m_service);
    client.open();
    FormLogin &dialog = client.loginDialog();
    dialog.LoginName->setText(QStringLiteral("demo"));
    // A wrong password makes each login show a refusal box, so a doubled login would show up as a
    // second box and a second request.
    dialog.PassWord->setText(QStringLiteral("wrong-password"));
    if (way == QLatin1String("password"))
        QTest::keyClick(dialog.PassWord, Qt::Key_Return);
    else if (way == QLatin1String("name"))
        QTest::keyClick(dialog.LoginName, Qt::Key_Return);
    else
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);

    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/login.asp")).size(), logins);
    // Each login refused shows its one "失败" box.
    QCOMPARE(MessageBox::records().size(), logins);
    for (const MessageBox::Record &record : MessageBox::records())
        QCOMPARE(record.title, QStringLiteral("失败"));
}

// Each row tries a second login while a slowed first one is still running: Enter, a watchdog tick,
// or a direct Login call.
void TestLogin::noSecondLoginWhileOneRuns_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("Enter in the password") << QStringLiteral("enter");
    QTest::newRow("watchdog tick") << QStringLiteral("watchdog");
    QTest::newRow("automatic login") << QStringLiteral("automatic");
}

// open logs in automatically, then requests are cleared and the next login is delayed 1500 ms
// once. The click starts that slow login, and 300 ms in, the lambda records whether the button is
// greyed and tries a second login. Only one request may reach the service.
void TestLogin::noSecondLoginWhileOneRuns()
{
    QFETCH(QString, second);

    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, DemoPasswordHash);
    client.folder.set(IniKey::SavePass, QStringLiteral("1"));
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    FormMain &main = client.open();
    QVERIFY(client.session().loggedIn());
    m_service->admin(QStringLiteral("requests/clear"));
    FormLogin &dialog = client.loginDialog();
    m_service->admin(QStringLiteral("faults?path=/api/user/login.asp&kind=slow&delay_ms=1500&count=1"));

    bool greyed = false;
    QString secondResult = QStringLiteral("not run");
    // For this to fire before the click returns, the first login must keep the event loop turning
    // while it waits; 300 ms falls inside the 1500 ms delay.
    QTimer::singleShot(300, this, [&] {
        greyed = !dialog.Command1->isEnabled();
        if (second == QLatin1String("enter"))
            QTest::keyClick(dialog.PassWord, Qt::Key_Return);
        else if (second == QLatin1String("watchdog"))
            main.login()->onTimerNetWork();
        else
            secondResult = main.login()->Login(QStringLiteral("demo"), DemoPasswordHash);
    });
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);

    QVERIFY(greyed);
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/login.asp")).size(), 1);
    // A Login call made while another one runs returns an empty string, not "0" and not a server
    // message.
    if (second == QLatin1String("automatic"))
        QCOMPARE(secondResult, QString());
}

// If the account information request fails, the login still succeeds. The name label then shows
// the login name with the user id tooltip and an arrow cursor, and clicking it opens no login
// dialog.
void TestLogin::nameWithoutServiceName()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    // The account information comes back as an error page without a tag.
    m_service->admin(QStringLiteral("faults?path=/api/user/information.asp&kind=error500&count=1"));
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));

    ClickableLabel *name = main.accountPanel().UserName;
    // Applies pending style changes so the palette read below is current.
    name->ensurePolished();
    QCOMPARE(name->text(), QStringLiteral("demo"));
    QCOMPARE(name->toolTip(), QStringLiteral("用户编号:") + client.session().SessionUserId);
    QCOMPARE(name->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(1, 1, 1));
    QTest::mouseClick(name, Qt::LeftButton);
    QVERIFY(!openForm(QStringLiteral("FormLogin")));
}

// Rows name the tool buttons by object name.
void TestLogin::sessionToolsStartPrompt_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("订单查询") << QStringLiteral("Icon1");
    QTest::newRow("离线托管") << QStringLiteral("Icon3");
}

// Without a session, clicking the tool starts the login prompt and opens no window. After a direct
// login, the same click opens the tool's window once and starts no prompt.
void TestLogin::sessionToolsStartPrompt()
{
    QFETCH(QString, tool);

    // The tools' windows are counted instead of opened.
    struct ToolsClient : Client
    {
        using Client::Client;
        void showOrderSearch() override { ++windowsOpened; }
        void showOfflineHosting() override { ++windowsOpened; }
        int windowsOpened = 0;
    } client(*m_service);
    // A reference, so it tracks the counter as the overrides increase it.
    const int &windowsOpened = client.windowsOpened;
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    auto *button = main.findChild<QToolButton *>(tool);
    QTimer *prompt = main.findChild<QTimer *>(QStringLiteral("TimerLogin"));
    QVERIFY(button && prompt);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(prompt->isActive());
    QCOMPARE(windowsOpened, 0);
    // Stopped by hand so no prompt tick fires while the login below runs.
    prompt->stop();

    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!prompt->isActive());
    QCOMPARE(windowsOpened, 1);
}

// QTEST_MAIN creates the application and runs TestLogin. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLogin)
#include "test_login.moc"

// Broken replies of the service. For every call the client makes and every
// fault the reference service can inject, the client neither crashes nor
// hangs, shows what that call shows when it fails, keeps what a broken reply
// would have set, and works again once the fault is gone.

#include "FakeUpdateHost.h"
#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/SessionLogin.h"
#include "core/Settings.h"
#include "net/Http.h"
#include "core/ServiceApi.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

enum class Call { Login, Information, LoginBalance, BalanceRefresh, PointsRefresh, PickUp, Notice, Version, Download };

// What a broken reply hands to the code that asked.
enum class Received {
    Nothing,      // no reply within the transfer time-out, or an incomplete one: ""
    UntaggedPage, // an error page: text without a single tag
    Tags,         // the service's tags, among noise the client must look past
};

struct CallUnderTest
{
    const char *name;
    Call call;
    const char *path;
};

const CallUnderTest kCalls[] = {
    {"login", Call::Login, "/api/user/login.asp"},
    {"account information at login", Call::Information, "/api/user/information.asp"},
    {"balance at login", Call::LoginBalance, "/api/user/balance.asp"},
    {"balance refresh", Call::BalanceRefresh, "/api/user/balance.asp"},
    {"points refresh", Call::PointsRefresh, "/api/user/information.asp"},
    {"points pick-up", Call::PickUp, "/api/user/pickjf.asp"},
    {"notice at login", Call::Notice, "/page/common/noticelist.asp"},
    {"version check", Call::Version, "/api/sys/version.asp"},
    {"update download", Call::Download, "/download/tovalu-168.exe"},
};

struct FaultKind
{
    const char *kind;
    Received received;
};

const FaultKind kFaults[] = {
    {"slow", Received::Nothing}, // slower than the client's transfer time-out
    {"drop", Received::Nothing},
    {"cut", Received::Nothing},
    {"error500", Received::UntaggedPage},
    {"badgbk", Received::Tags},
    {"huge", Received::Tags},
};

constexpr int kTransferTimeoutMs = 4000;
constexpr int kSlowReplyMs = 8000;
// Far beyond any call of a row: a client waiting this long is hung.
constexpr int kHangMs = 90000;

const QString kNetworkFailure = QStringLiteral("网络故障,无法登录!");
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.7");

QStringList messageTexts()
{
    QStringList texts;
    for (const MessageBox::Record &record : MessageBox::records())
        texts << record.text;
    return texts;
}

// What the account panel shows of the account.
struct PanelValues
{
    QString level;
    QString points;
    QString balance;
    QString discount;
    int notices = 0;

    bool operator==(const PanelValues &) const = default;
};

char *toString(const PanelValues &values)
{
    return qstrdup(QStringLiteral("level %1, points %2, balance %3, discount %4, notices %5")
                       .arg(values.level, values.points, values.balance, values.discount)
                       .arg(values.notices)
                       .toUtf8());
}

// The updater of a client whose executable is a file of its own, pointed at the service.
struct UpdatingClient
{
    explicit UpdatingClient(const QString &serviceHost)
        : settings(dir.filePath(QStringLiteral("config.ini")))
    {
        settings.WriteIni(IniKey::PrimaryApiHost, serviceHost);
        updater.setExecutablePath(executable());
        QFile file(executable());
        if (!file.open(QIODevice::WriteOnly) || file.write(kOldExecutable) != kOldExecutable.size())
            qFatal("cannot write the stand-in executable");
    }

    QString executable() const { return dir.filePath(QStringLiteral("tovalu")); }
    QByteArray installed() const
    {
        QFile file(executable());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    Settings settings;
    Session session;
    ServiceApi api{settings, session};
    FakeUpdateHost window;
    Updater updater{settings, api, window};
};

} // namespace

class TestBrokenReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { stopService(m_service); }
    void init();
    void cleanup() { m_hangGuard.stop(); }

    void brokenReply_data();
    void brokenReply();
    void watchdogWaitsForTheLoginUnderWay();

private:
    bool arm() { return m_service->admin(m_fault).contains("\"ok\":true"); }
    bool disarm() { return m_service->admin(QStringLiteral("faults?kind=none")).contains("\"ok\":true"); }
    AccountPanel &loggedIn(Client &client);
    PanelValues shown(Client &client);

    void checkLogin(Received received);
    void checkLoginStep(Call call, Received received);
    void checkBalanceRefresh(Received received);
    void checkPointsRefresh(Received received);
    void checkPickUp(Received received);
    void checkVersion(Received received);
    void checkDownload();

    std::unique_ptr<ServiceProcess> m_service;
    QString m_fault;
    QTimer m_hangGuard;
};

void TestBrokenReplies::initTestCase()
{
    MessageBox::setScripted(true);
    Http::setTransferTimeout(kTransferTimeoutMs);
    m_hangGuard.setSingleShot(true);
    m_hangGuard.setInterval(kHangMs);
    connect(&m_hangGuard, &QTimer::timeout, this,
            [] { qFatal("%s: the client still waits on a broken reply", QTest::currentDataTag()); });

    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start({QStringLiteral("--update-key"),
                              QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem")}));
    QVERIFY(m_service->admin(QStringLiteral("versions?verflag=1&sign=good")).contains("\"ok\":true"));
}

void TestBrokenReplies::init()
{
    MessageBox::clearRecords();
    QVERIFY(disarm());
    setAccount(*m_service, QStringLiteral("demo"),
               QStringLiteral("balance=500&points=1280&pending_points=0&level=0&discount=3"));
    m_hangGuard.start();
}

AccountPanel &TestBrokenReplies::loggedIn(Client &client)
{
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    if (main.login()->Login(QStringLiteral("demo"), DemoPasswordHash) != QLatin1String("0"))
        qFatal("demo login failed");
    MessageBox::clearRecords();
    return main.accountPanel();
}

PanelValues TestBrokenReplies::shown(Client &client)
{
    const AccountPanel &panel = client.main->accountPanel();
    return {panel.UserLevel->text(), panel.JiFen->text(), panel.UserBalance->text(), panel.DisTimes->text(),
            client.noticesShown};
}

void TestBrokenReplies::brokenReply_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("received");

    for (const CallUnderTest &call : kCalls) {
        for (const FaultKind &fault : kFaults) {
            QTest::addRow("%s, %s", call.name, fault.kind)
                << int(call.call) << QString::fromLatin1(call.path) << QString::fromLatin1(fault.kind)
                << int(fault.received);
        }
    }
}

void TestBrokenReplies::brokenReply()
{
    QFETCH(int, call);
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(int, received);

    // Every request to the path is broken until the fault is disarmed, also
    // one that the network layer sends again by itself.
    m_fault = QStringLiteral("faults?path=%1&kind=%2&count=5&delay_ms=%3").arg(path, kind).arg(kSlowReplyMs);

    switch (Call(call)) {
    case Call::Login:
        return checkLogin(Received(received));
    case Call::Information:
    case Call::LoginBalance:
    case Call::Notice:
        return checkLoginStep(Call(call), Received(received));
    case Call::BalanceRefresh:
        return checkBalanceRefresh(Received(received));
    case Call::PointsRefresh:
        return checkPointsRefresh(Received(received));
    case Call::PickUp:
        return checkPickUp(Received(received));
    case Call::Version:
        return checkVersion(Received(received));
    case Call::Download:
        return checkDownload();
    }
}

// The watchdog ticks every 10 s while a stalled login may wait 30 s: a tick
// that finds a login under way leaves it be instead of stacking another.
void TestBrokenReplies::watchdogWaitsForTheLoginUnderWay()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, DemoPasswordHash);
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    m_fault = QStringLiteral("faults?path=/api/user/login.asp&kind=slow&count=5&delay_ms=%1").arg(kSlowReplyMs);
    QVERIFY(arm());
    m_service->clearRequests();

    // Both ticks come while the first login waits for its reply.
    QTimer::singleShot(0, main.login(), &SessionLogin::onTimerNetWork);
    QTimer::singleShot(0, main.login(), &SessionLogin::onTimerNetWork);
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), kNetworkFailure);
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/login.asp")).size(), 1);
    QVERIFY(main.login()->TimerNetWork->isActive());

    QVERIFY(disarm());
    main.login()->onTimerNetWork();
    QVERIFY(client.session().loggedIn());
    QVERIFY(!main.login()->TimerNetWork->isActive());
    QVERIFY(MessageBox::records().isEmpty());
}

// By hand in the login dialog: no reply is a network failure (and the
// watchdog of an automatic login starts), an error page a refusal with an
// empty message; a second click logs in once the service is sound.
void TestBrokenReplies::checkLogin(Received received)
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    QPointer<FormLogin> dialog = &client.loginDialog();
    dialog->LoginName->setText(QStringLiteral("demo"));
    dialog->PassWord->setText(QStringLiteral("123456"));

    QVERIFY(arm());
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const bool loggedIn = received == Received::Tags;
    QCOMPARE(client.session().loggedIn(), loggedIn);
    QCOMPARE(dialog.isNull(), loggedIn);
    QCOMPARE(main.login()->TimerNetWork->isActive(), received == Received::Nothing);
    switch (received) {
    case Received::Nothing:
        QCOMPARE(messageTexts(), QStringList{kNetworkFailure});
        break;
    case Received::UntaggedPage:
        QCOMPARE(messageTexts(), QStringList{QString()});
        break;
    case Received::Tags:
        QCOMPARE(messageTexts(), QStringList());
        break;
    }
    if (!loggedIn) {
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Critical);
        QCOMPARE(MessageBox::records().first().title, QStringLiteral("失败"));
        QCOMPARE(main.accountPanel().UserName->text(), AccountPanel::LogInCaption);
    }

    QVERIFY(disarm());
    MessageBox::clearRecords();
    if (dialog) {
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    } else {
        QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    }
    QVERIFY(client.session().loggedIn());
    QVERIFY(!main.login()->TimerNetWork->isActive());
    QCOMPARE(main.accountPanel().UserName->text(), QStringLiteral("demo"));
    QCOMPARE(main.accountPanel().UserBalance->text(), QStringLiteral("500.00"));
    QVERIFY(MessageBox::records().isEmpty());
}

// A second login while the account information, the balance or the notice
// list is broken: the login succeeds without a message, and what the broken
// call would have set keeps what the first login showed.
void TestBrokenReplies::checkLoginStep(Call call, Received received)
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    AccountPanel &panel = main.accountPanel();
    const QImage defaultAvatar = panel.UserImage->pixmap().toImage();
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    QTRY_VERIFY(panel.UserImage->pixmap().toImage() != defaultAvatar);

    const PanelValues first = shown(client);
    QCOMPARE(first, (PanelValues{QStringLiteral("Tavo版"), QStringLiteral("1280"), QStringLiteral("500.00"),
                                 QStringLiteral("剩3次"), 1}));
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=321.5&points=77&level=3&discount=5"));
    const PanelValues fresh{QStringLiteral("Cadra版"), QStringLiteral("77"), QStringLiteral("321.50"),
                            QStringLiteral("剩5次"), 2};

    QVERIFY(arm());
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));

    PanelValues expected = fresh;
    if (received != Received::Tags) {
        if (call == Call::Information) {
            expected.level = first.level;
            expected.points = first.points;
            expected.discount = first.discount;
        } else if (call == Call::LoginBalance) {
            expected.balance = first.balance;
        } else {
            expected.notices = first.notices;
        }
    }
    QCOMPARE(shown(client), expected);
    QCOMPARE(panel.UserName->text(), QStringLiteral("demo"));
    // The avatar shown stays, whether or not the information could be read.
    QVERIFY(panel.UserImage->pixmap().toImage() != defaultAvatar);
    QVERIFY(MessageBox::records().isEmpty());

    QVERIFY(disarm());
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    expected = PanelValues{fresh.level, fresh.points, fresh.balance, fresh.discount, expected.notices + 1};
    QCOMPARE(shown(client), expected);
    QVERIFY(MessageBox::records().isEmpty());
}

// The right click on the balance: a broken reply keeps the shown balance, silently.
void TestBrokenReplies::checkBalanceRefresh(Received received)
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=321.5"));

    QVERIFY(arm());
    QTest::mouseClick(panel.UserBalance, Qt::RightButton);
    QCOMPARE(panel.UserBalance->text(), received == Received::Tags ? QStringLiteral("321.50") : QStringLiteral("500.00"));
    QVERIFY(MessageBox::records().isEmpty());

    QVERIFY(disarm());
    QTest::mouseClick(panel.UserBalance, Qt::RightButton);
    QCOMPARE(panel.UserBalance->text(), QStringLiteral("321.50"));
    QVERIFY(MessageBox::records().isEmpty());
}

// The clicks on the points and on the discount counter read the account
// information; a broken reply keeps both labels, silently.
void TestBrokenReplies::checkPointsRefresh(Received received)
{
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTest::mouseClick(panel.Switch, Qt::LeftButton);
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("points=77&discount=5"));

    QVERIFY(arm());
    QTest::mouseClick(panel.JiFen, Qt::LeftButton);
    QTest::mouseClick(panel.DisTimes, Qt::LeftButton);
    const bool read = received == Received::Tags;
    QCOMPARE(panel.JiFen->text(), read ? QStringLiteral("77") : QStringLiteral("1280"));
    QCOMPARE(panel.DisTimes->text(), read ? QStringLiteral("剩5次") : QStringLiteral("剩3次"));
    QCOMPARE(client.session().DiscountTimes, qint16(read ? 5 : 3));
    QVERIFY(MessageBox::records().isEmpty());

    QVERIFY(disarm());
    QTest::mouseClick(panel.JiFen, Qt::LeftButton);
    QTest::mouseClick(panel.DisTimes, Qt::LeftButton);
    QCOMPARE(panel.JiFen->text(), QStringLiteral("77"));
    QCOMPARE(panel.DisTimes->text(), QStringLiteral("剩5次"));
    QVERIFY(MessageBox::records().isEmpty());
}

// The pick-up speaks only of what the service said: nothing after no reply,
// the page's (empty) message under "提取失败" after an error page.
void TestBrokenReplies::checkPickUp(Received received)
{
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("pending_points=35"));
    Client client(*m_service);
    AccountPanel &panel = loggedIn(client);
    QTest::mouseClick(panel.Switch, Qt::LeftButton);

    QVERIFY(arm());
    QTest::mouseClick(panel.Pickup, Qt::LeftButton);
    switch (received) {
    case Received::Nothing:
        QVERIFY(MessageBox::records().isEmpty());
        break;
    case Received::UntaggedPage:
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
        QCOMPARE(MessageBox::records().first().title, QStringLiteral("提取失败"));
        QCOMPARE(MessageBox::records().first().text, QString());
        break;
    case Received::Tags:
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records().first().title, QStringLiteral("提取成功"));
        QVERIFY(MessageBox::records().first().text.startsWith(QStringLiteral("恭喜，本次提取35个积分！")));
        break;
    }
    QCOMPARE(panel.JiFen->text(), QStringLiteral("1280"));

    QVERIFY(disarm());
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("pending_points=20"));
    MessageBox::clearRecords();
    QTest::mouseClick(panel.Pickup, Qt::LeftButton);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("提取成功"));
    QVERIFY(MessageBox::records().first().text.startsWith(QStringLiteral("恭喜，本次提取20个积分！")));
}

// A version reply that cannot be read offers nothing, without a message.
void TestBrokenReplies::checkVersion(Received received)
{
    UpdatingClient client(m_service->host());

    QVERIFY(arm());
    const bool offered = received == Received::Tags;
    if (offered)
        MessageBox::setNextAnswer(MessageBox::No);
    QCOMPARE(client.updater.CheckForUpdate(1), offered ? 1 : 0);
    QCOMPARE(MessageBox::records().size(), offered ? 1 : 0);
    if (offered)
        QVERIFY(MessageBox::records().first().text.startsWith(QStringLiteral("发现最新测试版本")));

    QVERIFY(disarm());
    MessageBox::clearRecords();
    MessageBox::setNextAnswer(MessageBox::No);
    QCOMPARE(client.updater.CheckForUpdate(1), 1);
    QCOMPARE(MessageBox::records().size(), 1);
    QVERIFY(client.window.updating.isEmpty());
    QCOMPARE(client.installed(), kOldExecutable);
}

// Whatever arrives instead of the signed file is refused, the main window
// comes back and nothing on disk changes; the next update installs.
void TestBrokenReplies::checkDownload()
{
    UpdatingClient client(m_service->host());
    const FakeUpdateHost &window = client.window;

    // The test version is offered with a question; the scripted answer is "是".
    QVERIFY(arm());
    QCOMPARE(client.updater.CheckForUpdate(1), 1);
    QTRY_COMPARE(window.updating, (QList<bool>{true, false}));
    QCOMPARE(MessageBox::records().last().icon, MessageBox::Critical);
    QCOMPARE(MessageBox::records().last().text, QStringLiteral("软件更新异常，请重试！"));
    QCOMPARE(window.closed, 0);
    QCOMPARE(client.installed(), kOldExecutable);
    QCOMPARE(QDir(client.dir.path()).entryList(QDir::Files), (QStringList{"config.ini", "tovalu"}));

    QVERIFY(disarm());
    MessageBox::clearRecords();
    QCOMPARE(client.updater.CheckForUpdate(1), 1);
    QTRY_COMPARE(window.closed, 1);
    QCOMPARE(MessageBox::records().last().text, QStringLiteral("版本升级完成，请重新启动软件！"));
    QVERIFY(client.installed().startsWith("\x7f" "ELF"));
    QVERIFY(client.installed() != kOldExecutable);
}

QTEST_MAIN(TestBrokenReplies)
#include "test_broken_replies.moc"

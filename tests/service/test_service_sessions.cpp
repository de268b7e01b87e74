/*
 * Drives a running service process over HTTP to check login answers, token issue, refusal of wrong
 * or expired identities, the four accepted spellings of the identity, and the server-time offset.
 * A single ServiceProcess is started once in initTestCase and shared by every test, so account
 * flags set through admin calls carry over to later tests unless a test puts them back. Each test
 * builds a target or form body, sends it with get, post or request, and reads single values out of
 * the tagged reply with tag. login returns a fresh Login, whose identity() gives the userid and
 * token as query text.
 */
#include "ServiceTestHelpers.h"

#include <QDateTime>
#include <QTest>

using namespace ServiceTest;

// Login, tokens and the identity forms of the requests.
class TestServiceSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginAnswers_data();
    void loginAnswers();
    void everyLoginGetsItsOwnToken();
    void callsWithAWrongIdentityAreRefused_data();
    void callsWithAWrongIdentityAreRefused();
    void expiredSessionsAreRefused();
    void allFourIdentityFormsAreAccepted_data();
    void allFourIdentityFormsAreAccepted();
    void catalogueCallsWorkBeforeLogin();
    void serverTimeFollowsTheClockOffsetFlag();

private:
    // Shared by every test in this class, so the demo account's balance and flags are common state
    // across all of them.
    ServiceProcess m_service;
};

void TestServiceSessions::initTestCase()
{
    // If the service does not start, initTestCase fails and QtTest skips the remaining tests
    // instead of letting them fail one by one against nothing.
    QVERIFY(m_service.start());
}

void TestServiceSessions::loginAnswers_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("msg");

    // Status "0" means success, "1" covers a wrong or missing credential, and "2" is the frozen
    // account; the wrong password and the unknown account must get the same message.
    QTest::newRow("right password") << "loginname=demo&password=" + DemoHash << "0" << "登录成功";
    QTest::newRow("wrong password") << "loginname=demo&password=0000000000000000" << "1" << "用户名或密码错误";
    QTest::newRow("unknown account") << "loginname=nobody&password=" + DemoHash << "1" << "用户名或密码错误";
    QTest::newRow("refused account") << "loginname=frozen&password=" + DemoHash << "2" << "该帐号已被冻结,请联系客服处理";
    QTest::newRow("no password") << "loginname=demo" << "1" << "请输入用户名和密码";
    QTest::newRow("nothing") << "" << "1" << "请输入用户名和密码";
}

void TestServiceSessions::loginAnswers()
{
    QFETCH(QString, query);
    QFETCH(QString, status);
    QFETCH(QString, msg);

    // ver=167 is appended to every row, so the "nothing" row sends "login.asp?&ver=167", which
    // carries no loginname at all.
    const QByteArray reply = m_service.get(QStringLiteral("/api/user/login.asp?") + query + QStringLiteral("&ver=167"));
    QCOMPARE(tag(reply, "status"), status);
    QCOMPARE(tag(reply, "msg"), msg);
    // The test expects tag to give a null string when the reply has no token, so a failed login
    // must carry no token element and a successful one must carry one.
    QCOMPARE(tag(reply, "token").isNull(), status != QLatin1String("0"));
}

void TestServiceSessions::everyLoginGetsItsOwnToken()
{
    const Login first = login(m_service);
    const Login second = login(m_service);
    QCOMPARE(first.token.size(), 32);
    // Both tokens must stay valid after the second login, so a new login does not end the session
    // of an earlier one.
    QVERIFY(first.token != second.token);
    for (const Login &session : {first, second})
        QCOMPARE(tag(m_service.get("/api/user/information.asp?" + session.identity()), "status"), QString("0"));
}

// "{identity}" is replaced by the identity under test, in the request's own form.
void TestServiceSessions::callsWithAWrongIdentityAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("body");

    // GET rows put the whole target, identity included, in the URL and send an empty body; POST
    // rows split the path from the form body.
    auto get = [](const char *name, const QString &target) {
        QTest::newRow(name) << QByteArray("GET") << target << QString();
    };
    auto post = [](const char *name, const QString &path, const QString &body) {
        QTest::newRow(name) << QByteArray("POST") << path << body;
    };
    // "{Identity}" expands to the spaced form "UserId = x & Token = y"; the MAC part follows in
    // the same spaced style.
    post("information at login", "/api/user/information.asp", "{Identity} & MAC = 0123456789ABCDEF");
    get("information", "/api/user/information.asp?{identity}");
    post("balance", "/api/user/balance.asp", "{Identity}");
    get("points pick-up", "/api/user/pickjf.asp?{identity}");
    get("binding", "/api/user/safebind.asp?{identity}&bindtype=1&binddata=0123456789ABCDEF");
    get("SMS", "/api/user/smscheck.asp?{identity}");
    post("SMS check", "/api/user/smscheck.asp", "{identity}&sendtype=1&vcode=123456");
    post("phone book", "/api/user/phonebook.asp", "{identity}&optype=2&opdata=x%2F13912345678");
    get("submit", "/api/order/submit.asp?{identity}&orderid=202401010000000001&shoptype=1&account=13912345678"
                  "&amount=50&partner=0&paypass=" + DemoHash);
    get("number information", "/api/order/mbcheck.asp?{identity}&mobile=13912345678");
    post("order list", "/api/order/list.asp", "{identity}&pagesize=2000&account=");
    post("history list", "/api/order/listhis.asp", "{identity}&pagesize=2000&account=");
    post("poll", "/api/order/check.asp", "{Identity}&orderid=1&tranid=");
    get("orders per day", "/api/order/listcount.asp?{identity}&showmonth=2024-1");
    get("sell price", "/api/order/seprice.asp?{identity}&orderid=1&seprice=1");
    get("remark", "/api/order/remark.asp?{identity}&orderid=1&remark=x");
    get("product detail", "/api/item/gamedetail.asp?{identity}&shopid=201");
    get("number detail", "/api/item/mbdetail.asp?{identity}&mobile=13912345678&partner=0");
    post("hosting state", "/api/monitor/third.asp", "{identity}");
    post("hosting records", "/api/monitor/offlist.asp", "{identity}&pagesize=100");
    get("hosting start", "/api/monitor/runoff.asp?{identity}&openid=TB10001&mainkey=abc&switch=1&norepeat=0&noloss=0"
                         "&onlysix=0&autoclose=0&autorate=0&paypass=" + DemoHash);
}

void TestServiceSessions::callsWithAWrongIdentityAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QString, body);

    const Login demo = login(m_service);
    // A second real account, so its userid is valid even though the token paired with it is not
    // its own.
    const Login other = login(m_service, QStringLiteral("13800138000"));
    struct Case
    {
        QString userid;
        QString token;
    };
    // Each row is tried with all three wrong identities below, and every one must get status 101
    // with the expired-login message.
    const Case cases[] = {
        {demo.userid, QStringLiteral("00000000000000000000000000000000")}, // made-up token
        {other.userid, demo.token},                                        // token of another account
        {QStringLiteral("x"), demo.token},                                 // malformed id
    };
    for (const Case &wrong : cases) {
        // text is taken by value, so replace edits a copy and leaves target and body intact for
        // the next case; both placeholder spellings are replaced, and an empty GET body stays
        // empty.
        auto identity = [&](QString text) {
            return text.replace(QLatin1String("{identity}"), QStringLiteral("userid=%1&token=%2").arg(wrong.userid, wrong.token))
                .replace(QLatin1String("{Identity}"), QStringLiteral("UserId = %1 & Token = %2").arg(wrong.userid, wrong.token));
        };
        const QByteArray reply = m_service.request(method, identity(target), identity(body).toLatin1()).body;
        QCOMPARE(tag(reply, "status"), QString("101"));
        QCOMPARE(tag(reply, "msg"), QString("登录已失效,请重新登录"));
    }
}

void TestServiceSessions::expiredSessionsAreRefused()
{
    const Login demo = login(m_service);
    // Only sessions that already exist are expired: the token issued before this call gets 101,
    // and a login made afterwards works again.
    m_service.admin(QStringLiteral("accounts/flags?loginname=demo&expire_sessions=1"));
    QCOMPARE(tag(m_service.get("/api/user/information.asp?" + demo.identity()), "status"), QString("101"));
    const Login again = login(m_service);
    QCOMPARE(tag(m_service.get("/api/user/information.asp?" + again.identity()), "status"), QString("0"));
}

// The client writes the identity of each request in one of four fixed forms.
void TestServiceSessions::allFourIdentityFormsAreAccepted_data()
{
    QTest::addColumn<QString>("form");
    // The forms differ only in the case of the names and the spaces around "=" and "&"; %1 is the
    // userid and %2 the token.
    QTest::newRow("login form") << "UserId = %1 & Token = %2";
    QTest::newRow("refresh form") << "UserId = %1&token=%2";
    QTest::newRow("SMS form") << "UserId=%1&token=%2";
    QTest::newRow("list form") << "userid=%1&token=%2";
}

void TestServiceSessions::allFourIdentityFormsAreAccepted()
{
    QFETCH(QString, form);
    const Login demo = login(m_service);
    const QByteArray body = form.arg(demo.userid, demo.token).toLatin1();
    // "500.00" is the demo account's starting balance; it holds only while no test in this shared
    // process changes the balance.
    QCOMPARE(tag(m_service.post(QStringLiteral("/api/user/balance.asp"), body), "balance"), QString("500.00"));
    // Information needs the MAC part as well, written in the spaced style after the chosen form.
    const QByteArray information = m_service.post(QStringLiteral("/api/user/information.asp"),
                                                  body + " & MAC = 0123456789ABCDEF");
    QCOMPARE(tag(information, "loginname"), QString("demo"));
}

void TestServiceSessions::catalogueCallsWorkBeforeLogin()
{
    // userid and token are present but empty, and the catalogue answers with status 0 anyway.
    const QByteArray detail = m_service.get(QStringLiteral("/api/item/gamedetail.asp?userid=&token=&shopid=301"));
    QCOMPARE(tag(detail, "status"), QString("0"));
    QCOMPARE(tag(detail, "rightvalue"), QString("15,30,50,100"));
    const QByteArray number = m_service.get(QStringLiteral("/api/item/mbdetail.asp?userid=&token=&mobile=13912345678&partner=0"));
    QCOMPARE(tag(number, "corp"), QString("移动"));
}

void TestServiceSessions::serverTimeFollowsTheClockOffsetFlag()
{
    // The offset is removed again before any check, so a failing QVERIFY, which returns at once,
    // cannot leave it set for later tests.
    m_service.admin(QStringLiteral("accounts/flags?loginname=demo&clock_offset=25200"));
    const QByteArray reply = m_service.get(QStringLiteral("/api/user/login.asp?loginname=demo&password=") + DemoHash);
    m_service.admin(QStringLiteral("accounts/flags?loginname=demo&clock_offset=0"));
    // fromString gives an invalid QDateTime if the text does not match the format exactly, and the
    // next line catches that.
    const QDateTime systime = QDateTime::fromString(tag(reply, "systime"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(systime.isValid());
    // The tolerance is 60 seconds: if now is 12:00:00 and systime is 19:00:30, secsTo gives 25230,
    // and 25230 minus 25200 is 30, which passes.
    QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(systime) - 25200) < 60);
}

QTEST_GUILESS_MAIN(TestServiceSessions)
#include "test_service_sessions.moc"

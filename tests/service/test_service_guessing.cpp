/*
 * Drives a started service through its web pages and API calls to check that every secret an
 * account can be asked for shares the login limit. Each test starts its own ServiceProcess with
 * its options and logs in with the login helper. Requests go through answer, which fills a
 * template and sends the session as the tvlsid cookie. The data function gives one row per place a
 * secret is tried; the test counts wrong tries up to the limit, then reads the locked answer.
 * Answers are matched on message text, so changing that wording in the service changes what these
 * tests expect.
 */
#include "ServiceTestHelpers.h"

#include <QTest>

using namespace ServiceTest;

// Every secret of an account that a caller can try (login and transaction
// passwords, the key id) is limited as logins are: after --login-failures
// wrong tries within the window the account is told to wait, the right
// secret included.
class TestServiceGuessing : public QObject
{
    Q_OBJECT

private slots:
    void secretsAreLimitedPerAccount_data();
    void secretsAreLimitedPerAccount();
    void passwordChangeSharesTheLoginCount();
    void unknownNamesAreAnsweredAsAccounts_data();
    void unknownNamesAreAnsweredAsAccounts();
    void passwordChangeEndsOtherSessions_data();
    void passwordChangeEndsOtherSessions();
    void shopBindingsAreLimited();
};

namespace {

// The rows pick the other account by comparing with demo, so the key rows and the demo rows never
// share a count.
const QString KeyAccount = QStringLiteral("13800138000"); // bound to the demo key
const QString DemoKey = QStringLiteral("TOVALU-DEMO-KEY-0000000000000001");
// {n} makes each order id new, so a repeated order number never decides the reply instead of the
// secret under test.
const QString Order = QStringLiteral("/api/order/submit.asp?{id-token}&orderid={n}&shoptype=1&account=13912345678"
                                     "&amount=50&seprice=50.00&partner=0&source=PC&mac=0123456789ABCDEF");

// Shared by every test in this process and only incremented, so no filled-in {n} repeats an
// earlier one, even across tests.
int requestCounter = 0;

// Sends a request template: {id-token} is the session, {secret} the value
// tried, {n} a number new to each request. The browser's cookie is the session.
QString answer(ServiceProcess &service, const Login &who, const QByteArray &method, QString target, QString body,
               const QString &secret)
{
    // Each call of fillIn takes the next counter value whether or not the text holds {n}. The
    // target and the body of one request therefore get different numbers.
    const auto fillIn = [&](QString text) {
        return text.replace(QLatin1String("{id-token}"), who.identity())
            .replace(QLatin1String("{secret}"), secret)
            .replace(QLatin1String("{n}"), QString::number(++requestCounter));
    };
    // The cookie carries who.token for the web pages, while {id-token} puts the identity in the
    // query for the API calls; 10000 ms bounds a stalled reply.
    const auto reply = service.request(method, fillIn(target), fillIn(body).toLatin1(), 10000,
                                       "Cookie: tvlsid=" + who.token.toLatin1() + "\r\n");
    // Replies are GBK bytes; decoding them lets the rows compare against the Chinese message text
    // directly.
    return Gbk::decode(reply.body);
}

} // namespace

void TestServiceGuessing::secretsAreLimitedPerAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("wrongAnswer");
    QTest::addColumn<QString>("lockedAnswer");
    // Each kind of secret has its own lock text. The login-password row expects the login lock
    // text, so an old login password tried on the change page locks as a login does.
    const QString payLocked = QStringLiteral("交易密码错误次数过多,请10分钟后再试");
    const QString keyLocked = QStringLiteral("Vardo验证错误次数过多,请10分钟后再试");
    // Sixteen zeros stand for the wrong transaction password in rows that send a digest; the
    // password-change rows send plain text instead.
    const QString wrongHash = QStringLiteral("0000000000000000");
    QTest::newRow("transaction password, order")
        << "demo" << QByteArray("GET") << Order + "&paypass={secret}&ukey=" << QString() << wrongHash << DemoHash
        << "交易密码错误" << payLocked;
    QTest::newRow("transaction password, hosting")
        << "demo" << QByteArray("GET")
        << "/api/monitor/runoff.asp?{id-token}&switch=0&mainkey=abc&norepeat=1&noloss=1&onlysix=0&autoclose=1"
           "&autorate=0&paypass={secret}"
        << QString() << wrongHash << DemoHash << "交易密码错误" << payLocked;
    QTest::newRow("transaction password, password change")
        << "demo" << QByteArray("POST") << "/umc/security/" << "kind=pay&old={secret}&new=654321" << "000000"
        << "123456" << "原密码不正确" << payLocked;
    QTest::newRow("login password, password change")
        << "demo" << QByteArray("POST") << "/umc/security/" << "kind=login&old={secret}&new=654321" << "000000"
        << "123456" << "原密码不正确" << "密码错误次数过多,请10分钟后再试";
    // The wrong try binds a second key id to KeyAccount, which already has DemoKey; once locked,
    // even DemoKey itself must get the locked answer.
    QTest::newRow("key id, binding")
        << KeyAccount << QByteArray("GET") << "/api/user/safebind.asp?{id-token}&bindtype=2&binddata={secret}"
        << QString() << "TOVALU-DEMO-KEY-0000000000000002" << DemoKey << "帐号已绑定其他Vardo,请先解除绑定" << keyLocked;
    // The transaction password here is the right DemoHash, so only the ukey value is wrong in
    // these tries.
    QTest::newRow("key id, order")
        << KeyAccount << QByteArray("GET") << Order + "&paypass=" + DemoHash + "&ukey={secret}" << QString()
        << "TOVALU-DEMO-KEY-0000000000000002" << DemoKey << "未插入本帐号绑定的Vardo,不能下单" << keyLocked;
}

void TestServiceGuessing::secretsAreLimitedPerAccount()
{
    QFETCH(QString, account);
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QString, body);
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    QFETCH(QString, wrongAnswer);
    QFETCH(QString, lockedAnswer);
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--login-failures"), QStringLiteral("3")}));
    const Login who = login(service, account);
    // The second login always belongs to the account the row does not use, so the last check shows
    // the first account's count is not applied to it.
    const Login other = login(service, account == QLatin1String("demo") ? KeyAccount : QStringLiteral("demo"));

    // Three wrong tries reach --login-failures 3. Each must still get the plain wrong answer, so
    // the lock starts after the third try and not at it.
    for (int i = 0; i < 3; ++i) {
        const QString reply = answer(service, who, method, target, body, wrong);
        QVERIFY2(reply.contains(wrongAnswer), qPrintable(reply.left(300)));
    }
    // The fourth try uses the right secret and is still refused, so the reply comes from the lock
    // and not from the value.
    const QString locked = answer(service, who, method, target, body, right);
    QVERIFY2(locked.contains(lockedAnswer), qPrintable(locked.left(300)));
    // Another account's tries are its own.
    QVERIFY(!answer(service, other, method, target, body, wrong).contains(lockedAnswer));
}

// The login password tried on the password change page counts as a failed
// login, and failed logins lock the page.
void TestServiceGuessing::passwordChangeSharesTheLoginCount()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--login-failures"), QStringLiteral("3")}));
    const Login demo = login(service);
    const QString change = QStringLiteral("kind=login&old={secret}&new=654321");
    // One wrong old password here plus two wrong logins make three, so the third login is locked
    // although it sends the right DemoHash.
    answer(service, demo, "POST", "/umc/security/", change, "000000");
    const auto loginWith = [&](const QString &hash) {
        return tag(service.get("/api/user/login.asp?loginname=demo&ver=167&password=" + hash), "msg");
    };
    QCOMPARE(loginWith("0000000000000000"), QString("用户名或密码错误"));
    QCOMPARE(loginWith("0000000000000000"), QString("用户名或密码错误"));
    QCOMPARE(loginWith(DemoHash), QString("密码错误次数过多,请10分钟后再试"));
    // The count works both ways: after the failed logins the change page refuses even the right
    // old password.
    QVERIFY(answer(service, demo, "POST", "/umc/security/", change, "123456").contains("密码错误次数过多"));
}

void TestServiceGuessing::unknownNamesAreAnsweredAsAccounts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("an account") << "demo";
    QTest::newRow("no account") << "nobody";
    QTest::newRow("no account, other case") << "NoBody2";
}

// Whether a name is an account's cannot be told from the answers.
void TestServiceGuessing::unknownNamesAreAnsweredAsAccounts()
{
    QFETCH(QString, name);
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--login-failures"), QStringLiteral("3")}));
    const auto attempt = [&](const QString &loginname) {
        return tag(service.get("/api/user/login.asp?ver=167&password=0000000000000000&loginname=" + loginname), "msg");
    };
    // The second try upper-cases the name; for example, NoBody2 becomes NOBODY2. It still counts
    // toward the same name, so the fourth try is locked for accounts and non-accounts alike.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(i == 1 ? name.toUpper() : name), QString("用户名或密码错误"));
    QCOMPARE(attempt(name), QString("密码错误次数过多,请10分钟后再试"));
}

void TestServiceGuessing::passwordChangeEndsOtherSessions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("login password") << "login";
    QTest::newRow("transaction password") << "pay";
}

// The session that changed the password stays; every other one of the account ends.
void TestServiceGuessing::passwordChangeEndsOtherSessions()
{
    QFETCH(QString, kind);
    ServiceProcess service;
    QVERIFY(service.start());
    const Login changing = login(service);
    const Login elsewhere = login(service);
    const Login otherAccount = login(service, KeyAccount);
    const auto balanceStatus = [&](const Login &who) {
        return tag(service.post(QStringLiteral("/api/user/balance.asp"), who.identity().toLatin1()), "status");
    };
    // The second session works before the change, so its later answer comes from the change alone.
    QCOMPARE(balanceStatus(elsewhere), QString("0"));

    // This body has no {secret}, so the empty secret goes unused; 123456 is the right old password
    // for both kinds, as in the first test's rows.
    const QString page = answer(service, changing, "POST", "/umc/security/", "kind=" + kind + "&old=123456&new=654321", {});
    QVERIFY2(page.contains("密码已修改"), qPrintable(page));
    QCOMPARE(balanceStatus(changing), QString("0"));
    // The other session of the same account now gets 101 from the balance call, while the changing
    // session and KeyAccount's session still get 0.
    QCOMPARE(balanceStatus(elsewhere), QString("101"));
    QCOMPARE(balanceStatus(otherAccount), QString("0"));
}

// Each bound shop is shown on every page of the list: an account binds a few.
void TestServiceGuessing::shopBindingsAreLimited()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    QString page;
    // Each POST binds a new shop name through {n}. Five tries past 20 check that extra binds are
    // refused, not just hidden.
    for (int i = 0; i < 25; ++i)
        page = answer(service, demo, "POST", "/umc/bind/", "bindaccount=shop{n}", {});
    QVERIFY2(page.contains("每个帐号最多绑定20个淘宝店铺"), qPrintable(page));
    // Counting the rows on the last page shows that exactly 20 bindings were kept.
    QCOMPARE(page.count("<tr><td>"), 20);
}

QTEST_GUILESS_MAIN(TestServiceGuessing)
#include "test_service_guessing.moc"

/*
 * Checks SMS codes, machine and key bindings, the hosting switch, the phone book and the points
 * pickup. init and cleanup run around each test function, so each one gets a new service process
 * with demo logged in and no state carried over. verifyPhone requests a code and checks it; the
 * tests call it where a step first returns 222, to show the same step then goes through.
 */
#include "ServiceTestHelpers.h"

#include <QRegularExpression>
#include <QTest>

using namespace ServiceTest;

// SMS verification, machine and key bindings, and the hosting switch that
// asks for verification.
class TestServiceSecurity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void smsCodesAreCheckedOnce();
    void smsNeedsABoundPhone();
    void bindingsAndTheirRemoval_data();
    void bindingsAndTheirRemoval();
    void bindingsRefuseMalformedData_data();
    void bindingsRefuseMalformedData();
    void hostingAnotherShopNeedsVerification();
    void hostingStartRefusals_data();
    void hostingStartRefusals();
    void phoneBookRoundTrip();
    void pointsArePickedUpOnce();

private:
    QByteArray check(const QString &code);
    void verifyPhone();

    // Created in init and deleted in cleanup, so it is valid only while a test function runs.
    ServiceProcess *m_service = nullptr;
    Login m_demo;
};

void TestServiceSecurity::init()
{
    m_service = new ServiceProcess;
    QVERIFY(m_service->start());
    m_demo = login(*m_service);
}

void TestServiceSecurity::cleanup()
{
    delete m_service;
    m_service = nullptr;
}

QByteArray TestServiceSecurity::check(const QString &code)
{
    return m_service->get("/api/user/smscheck.asp?" + m_demo.identity() + "&vcode=" + code);
}

void TestServiceSecurity::verifyPhone()
{
    // A GET without vcode makes the service send a code, which lastSmsCode then reads back.
    m_service->get("/api/user/smscheck.asp?" + m_demo.identity());
    QCOMPARE(tag(check(m_service->lastSmsCode()), "status"), QString("0"));
}

void TestServiceSecurity::smsCodesAreCheckedOnce()
{
    // Any code is refused as expired before one has been sent.
    QCOMPARE(tag(check(QStringLiteral("123456")), "msg"), QString("验证码已失效,请重新获取"));
    const QByteArray sent = m_service->get("/api/user/smscheck.asp?" + m_demo.identity());
    QCOMPARE(tag(sent, "mobile"), QString("139****9000"));
    const QString code = m_service->lastSmsCode();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
    QVERIFY(m_service->log().contains(code.toLatin1()));

    // One more than the real code, wrapped to six digits, so it always differs: "999999" gives
    // 1000000 % 1000000 = 0, i.e. "000000".
    const QString wrong = QString::number((code.toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
    QCOMPARE(tag(check(wrong), "msg"), QString("验证码错误"));
    QCOMPARE(tag(check(QStringLiteral("12345")), "msg"), QString("验证码必须为6位数字"));
    // Neither the wrong code nor the badly formed one used up the real code; it works once, and
    // after that it reports expired.
    QCOMPARE(tag(check(code), "status"), QString("0"));
    QCOMPARE(tag(check(code), "msg"), QString("验证码已失效,请重新获取"));
}

void TestServiceSecurity::smsNeedsABoundPhone()
{
    m_service->admin(QStringLiteral("accounts/flags?loginname=demo&mobile="));
    const QByteArray reply = m_service->get("/api/user/smscheck.asp?" + m_demo.identity());
    QCOMPARE(tag(reply, "status"), QString("1"));
    QCOMPARE(tag(reply, "msg"), QString("帐号未绑定手机,无法发送验证码"));
}

void TestServiceSecurity::bindingsAndTheirRemoval_data()
{
    QTest::addColumn<int>("bindType");
    QTest::addColumn<QString>("here");
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<QString>("stateTag");

    QTest::newRow("machine") << 1 << "0123456789ABCDEF" << "FEDCBA9876543210" << "mac";
    QTest::newRow("key") << 2 << "00112233445566778899AABBCCDDEEFF" << "FFEEDDCCBBAA99887766554433221100" << "ukey";
}

void TestServiceSecurity::bindingsAndTheirRemoval()
{
    QFETCH(int, bindType);
    QFETCH(QString, here);
    QFETCH(QString, elsewhere);
    QFETCH(QString, stateTag);

    // Types 1 and 2 bind a machine or a key; bindType + 2 (3 or 4) removes that binding.
    auto bind = [&](int type, const QString &data) {
        return m_service->get(QStringLiteral("/api/user/safebind.asp?%1&bindtype=%2&binddata=%3")
                                  .arg(m_demo.identity()).arg(type).arg(data));
    };
    // Reads the mac or ukey tag from information.asp for the given machine address: "0" means not
    // bound, "1" bound here, and "2" (checked for machines) bound elsewhere.
    auto state = [&](const QString &mac) {
        return tag(m_service->post(QStringLiteral("/api/user/information.asp"),
                                   QStringLiteral("UserId = %1 & Token = %2 & MAC = %3").arg(m_demo.userid, m_demo.token, mac).toLatin1()),
                   stateTag);
    };

    QCOMPARE(state(here), QString("0"));
    QCOMPARE(tag(bind(bindType, here), "status"), QString("0"));
    QCOMPARE(state(here), QString("1"));
    if (bindType == 1)
        QCOMPARE(state(elsewhere), QString("2"));
    QCOMPARE(tag(bind(bindType, elsewhere), "status"), QString("1")); // one binding at a time

    // Removing from elsewhere asks for a fresh SMS check; here it goes through.
    QCOMPARE(tag(bind(bindType + 2, elsewhere), "status"), QString("222"));
    QCOMPARE(tag(bind(bindType + 2, here), "status"), QString("0"));
    QCOMPARE(state(here), QString("0"));

    QCOMPARE(tag(bind(bindType, here), "status"), QString("0"));
    // After an SMS check, removal needs no matching data, so an empty binddata removes the
    // binding.
    verifyPhone();
    QCOMPARE(tag(bind(bindType + 2, QString()), "status"), QString("0"));
    QCOMPARE(state(here), QString("0"));
    QCOMPARE(tag(bind(bindType + 2, here), "status"), QString("1")); // nothing left to remove
}

void TestServiceSecurity::bindingsRefuseMalformedData_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("short machine address") << "bindtype=1&binddata=0123";
    QTest::newRow("machine address not hex") << "bindtype=1&binddata=0123456789ABCDEZ";
    QTest::newRow("empty key id") << "bindtype=2&binddata=";
    QTest::newRow("unknown type") << "bindtype=7&binddata=0123456789ABCDEF";
}

void TestServiceSecurity::bindingsRefuseMalformedData()
{
    QFETCH(QString, query);
    const QByteArray reply = m_service->get("/api/user/safebind.asp?" + m_demo.identity() + "&" + query);
    QCOMPARE(tag(reply, "status"), QString("1"));
    QVERIFY(!tag(reply, "msg").isEmpty());
    // The machine state stays "0", so a refused request binds nothing.
    QCOMPARE(tag(m_service->get("/api/user/information.asp?" + m_demo.identity()), "mac"), QString("0"));
}

static QString runoff(const Login &who, const QString &openid, const QString &switchTo, const QString &mainkey = "%B5%E7%C4%D4",
                      const QString &paypass = DemoHash)
{
    // Fixed hosting options; switch=1 starts hosting and 0 stops it, and the default keyword is
    // already percent-encoded.
    return QStringLiteral("/api/monitor/runoff.asp?%1&openid=%2&mainkey=%3&switch=%4&norepeat=1&noloss=1&onlysix=0"
                          "&autoclose=1&autorate=0&paypass=%5")
        .arg(who.identity(), openid, mainkey, switchTo, paypass);
}

void TestServiceSecurity::hostingAnotherShopNeedsVerification()
{
    QCOMPARE(tag(m_service->get(runoff(m_demo, "TB10001", "1")), "status"), QString("0"));
    QByteArray state = m_service->post(QStringLiteral("/api/monitor/third.asp"), m_demo.identity().toLatin1());
    QCOMPARE(tag(state, "ostatus"), QString("1"));
    QCOMPARE(tag(state, "tbname"), QString("tovalu旗舰店"));
    QCOMPARE(tag(state, "noloss"), QString("1"));
    QCOMPARE(tag(state, "autoclose"), QString("1"));
    QCOMPARE(tag(m_service->get(runoff(m_demo, "1", "0")), "status"), QString("0"));
    // A second stop is answered with a message, because nothing is hosted any more.
    QCOMPARE(tag(m_service->get(runoff(m_demo, "1", "0")), "msg"), QString("当前未托管"));

    // Moving to a different shop needs a fresh SMS check, unlike the first shop above.
    QCOMPARE(tag(m_service->get(runoff(m_demo, "TB10002", "1")), "status"), QString("222"));
    verifyPhone();
    QCOMPARE(tag(m_service->get(runoff(m_demo, "TB10002", "1")), "status"), QString("0"));
    state = m_service->post(QStringLiteral("/api/monitor/third.asp"), m_demo.identity().toLatin1());
    QCOMPARE(tag(state, "tbname"), QString("话费小铺"));
    QVERIFY(!tag(state, "lasttime").isEmpty());
}

void TestServiceSecurity::hostingStartRefusals_data()
{
    QTest::addColumn<QString>("openid");
    QTest::addColumn<QString>("mainkey");
    QTest::addColumn<QString>("paypass");
    QTest::addColumn<QString>("msg");

    QTest::newRow("wrong transaction password") << "TB10001" << "abc" << "0000000000000000" << "交易密码错误";
    // Keywords must have 2 to 10 characters with no special ones: 1 and 11 characters, a dash and
    // an underscore are all refused.
    QTest::newRow("keyword too short") << "TB10001" << "a" << DemoHash << "监控关键字必须为2-10位字符且不能有特殊字符";
    QTest::newRow("keyword too long") << "TB10001" << "abcdefghijk" << DemoHash << "监控关键字必须为2-10位字符且不能有特殊字符";
    QTest::newRow("keyword with a dash") << "TB10001" << "ab-c" << DemoHash << "监控关键字必须为2-10位字符且不能有特殊字符";
    QTest::newRow("keyword with an underscore") << "TB10001" << "ab_c" << DemoHash << "监控关键字必须为2-10位字符且不能有特殊字符";
    QTest::newRow("shop of nobody") << "TB99999" << "abc" << DemoHash << "店铺不存在或未绑定";
}

void TestServiceSecurity::hostingStartRefusals()
{
    QFETCH(QString, openid);
    QFETCH(QString, mainkey);
    QFETCH(QString, paypass);
    QFETCH(QString, msg);
    const QByteArray reply = m_service->get(runoff(m_demo, openid, "1", mainkey, paypass));
    QCOMPARE(tag(reply, "status"), QString("1"));
    QCOMPARE(tag(reply, "msg"), msg);
    // Every refusal leaves hosting off.
    QCOMPARE(tag(m_service->post(QStringLiteral("/api/monitor/third.asp"), m_demo.identity().toLatin1()), "ostatus"),
             QString("0"));
}

void TestServiceSecurity::phoneBookRoundTrip()
{
    const QString path = QStringLiteral("/api/user/phonebook.asp");
    // 王五/010-62345678 赵六/13800138000, URL-encoded from GBK as the client does.
    const QByteArray upload = "&optype=2&opdata=%CD%F5%CE%E5%2F010-62345678+%D5%D4%C1%F9%2F13800138000";
    QCOMPARE(tag(m_service->post(path, m_demo.identity().toLatin1() + upload), "msg"), QString("号簿上传成功,共2条"));
    QCOMPARE(tag(m_service->post(path, m_demo.identity().toLatin1() + "&optype=1"), "msg"),
             QString("王五/010-62345678 赵六/13800138000"));

    // 101 entries, each "a/13912345678" separated by "+" (a blank).
    QByteArray tooMany = "&optype=2&opdata=";
    for (int i = 0; i < 101; ++i)
        tooMany += "a%2F13912345678+";
    QCOMPARE(tag(m_service->post(path, m_demo.identity().toLatin1() + tooMany), "status"), QString("1"));
    // The refused upload leaves the earlier two-entry book in place.
    QCOMPARE(tag(m_service->post(path, m_demo.identity().toLatin1() + "&optype=1"), "msg"),
             QString("王五/010-62345678 赵六/13800138000"));
}

void TestServiceSecurity::pointsArePickedUpOnce()
{
    QCOMPARE(tag(m_service->get("/api/user/pickjf.asp?" + m_demo.identity()), "point"), QString("35"));
    const QByteArray again = m_service->get("/api/user/pickjf.asp?" + m_demo.identity());
    QCOMPARE(tag(again, "status"), QString("1"));
    QVERIFY(!tag(again, "msg").isEmpty());
    // The total must match a single pickup of 35; a second credit would have raised it again.
    QCOMPARE(tag(m_service->get("/api/user/information.asp?" + m_demo.identity()), "point"), QString("1315"));
}

QTEST_GUILESS_MAIN(TestServiceSecurity)
#include "test_service_security.moc"

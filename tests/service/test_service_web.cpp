/*
 * Checks the browser-facing side of the service: jump URLs that turn a userid and token into a
 * session cookie and a redirect, pages shown through that cookie, and the deposit, upgrade,
 * coupon, complaint and shop-binding forms. Unlike the session tests, init starts a new
 * ServiceProcess before every test and cleanup deletes it, so a balance, coupon or binding changed
 * by one test never reaches another. init also logs the demo account in. browse presents that
 * token as the tvlsid cookie, standing in for a browser the client has already signed in, and
 * header picks one response header out by name.
 */
#include "ServiceTestHelpers.h"

#include <QTest>

using namespace ServiceTest;

// The pages that the client opens in a browser: signed-in jumps, the portal,
// the web version, upgrade payment and complaints.
class TestServiceWeb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void jumpsSignTheBrowserIn_data();
    void jumpsSignTheBrowserIn();
    void jumpWithAWrongTokenSignsNothingIn();
    void ruvikPageNeedsNoSignIn();
    void signedInPagesShowTheAccount_data();
    void signedInPagesShowTheAccount();
    void depositAddsDemoFunds();
    void upgradeIsPaidFromTheBalance();
    void couponMakesTheUpgradeCheaperOnce();
    void complaintIsFiledForTheOrder();
    void shopBoundInThePortalIsOfferedForHosting();

private:
    ServiceProcess::Response browse(const QString &target, const QByteArray &form = {});
    // Matches the name case-insensitively and returns the first matching header, or an empty
    // string when there is none.
    QString header(const ServiceProcess::Response &response, const QByteArray &name);

    // Owned by the test. It is created in init and deleted in cleanup, so it is null between
    // tests.
    ServiceProcess *m_service = nullptr;
    // The demo session of the current process; it is replaced in every init because each new
    // process issues new tokens.
    Login m_demo;
};

void TestServiceWeb::init()
{
    m_service = new ServiceProcess;
    QVERIFY(m_service->start());
    m_demo = login(*m_service);
}

void TestServiceWeb::cleanup()
{
    delete m_service;
    m_service = nullptr;
}

// A browser that was signed in by the client's jump: it carries the session cookie.
ServiceProcess::Response TestServiceWeb::browse(const QString &target, const QByteArray &form)
{
    // The cookie name and value match the Set-Cookie that the jumps are expected to send, so
    // browse stands for a browser after a successful jump. An empty form means GET and any form
    // means POST.
    return m_service->request(form.isEmpty() ? "GET" : "POST", target, form, 10000,
                              "Cookie: tvlsid=" + m_demo.token.toLatin1() + "\r\n");
}

QString TestServiceWeb::header(const ServiceProcess::Response &response, const QByteArray &name)
{
    // Lines are split on '\n' alone, so each one keeps its '\r' until trimmed removes it. For
    // "Location: /umc/\r" and the name "Location", mid(9) gives " /umc/\r", which trims to
    // "/umc/".
    for (const QByteArray &line : response.headers.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
    }
    // Returning empty here is what lets the wrong-token test check that no cookie was set.
    return {};
}

void TestServiceWeb::jumpsSignTheBrowserIn_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("location");

    // Without a jumplink, the jump lands on the portal home. A jumplink is kept whole together
    // with its own query, while an absolute link to another site falls back to the portal home.
    QTest::newRow("portal home") << "/api/user/gotxz.asp?{identity}" << "/umc/";
    QTest::newRow("deposit") << "/api/user/gotxz.asp?{identity}&jumplink=/umc/fund/deposit/" << "/umc/fund/deposit/";
    QTest::newRow("page with its own query") << "/api/user/gotxz.asp?{identity}&jumplink=/umc/notice/?id=3" << "/umc/notice/?id=3";
    // The inner "&jumpurl=" is not encoded, yet the whole tail is expected as the Location, so
    // everything after jumplink= belongs to the link.
    QTest::newRow("nested jump") << "/api/user/gotxz.asp?{identity}&jumplink=/page/login/sublogin.asp?sysid=4&jumpurl=/umc/security/"
                                 << "/page/login/sublogin.asp?sysid=4&jumpurl=/umc/security/";
    QTest::newRow("another site is not followed") << "/api/user/gotxz.asp?{identity}&jumplink=http://example.com/" << "/umc/";
    // The web-version jump reads url instead of jumplink, and with only ts it lands on the
    // web-version home.
    QTest::newRow("web version page") << "/page/Quicklogin/?{identity}&url=/page/order/" << "/page/order/";
    QTest::newRow("web version home") << "/page/Quicklogin/?{identity}&ts=0.7055475" << "/page/";
    QTest::newRow("sub-login onward") << "/page/login/sublogin.asp?sysid=4&jumpurl=/umc/security/" << "/umc/security/";
}

void TestServiceWeb::jumpsSignTheBrowserIn()
{
    QFETCH(QString, target);
    QFETCH(QString, location);

    // Replacing on a copy keeps target's original text for the sublogin check below.
    const ServiceProcess::Response response = m_service->request("GET", QString(target).replace("{identity}", m_demo.identity()));
    QCOMPARE(response.status, 302);
    QCOMPARE(header(response, "Location"), location);
    // The sub-login row carries no identity and is checked only for its redirect, not for a
    // cookie.
    if (!target.contains(QLatin1String("sublogin")))
        QVERIFY(header(response, "Set-Cookie").startsWith(QStringLiteral("tvlsid=") + m_demo.token));
}

void TestServiceWeb::jumpWithAWrongTokenSignsNothingIn()
{
    // The token is wrong but the userid is real, so the refusal comes from the token alone.
    const ServiceProcess::Response response =
        m_service->request("GET", "/api/user/gotxz.asp?userid=" + m_demo.userid + "&token=bad&jumplink=/umc/fund/deposit/");
    QCOMPARE(response.status, 200);
    QVERIFY(Gbk::decode(response.body).contains(QStringLiteral("登录信息已失效")));
    QVERIFY(header(response, "Set-Cookie").isEmpty());
    // get sends no cookie, so this confirms the failed jump left no session behind and the page
    // asks the user to sign in.
    QVERIFY(Gbk::decode(m_service->get(QStringLiteral("/umc/fund/deposit/"))).contains(QStringLiteral("请先登录")));
}

// The main window's "Ruvik" opens this page in a browser that was never signed in.
void TestServiceWeb::ruvikPageNeedsNoSignIn()
{
    // request without a cookie, as from a browser that was never signed in.
    const ServiceProcess::Response response = m_service->request("GET", "/ruvik/");
    QCOMPARE(response.status, 200);
    QVERIFY(response.headers.contains("Content-Type: text/html; charset=gbk"));
    const QString page = Gbk::decode(response.body);
    // QVERIFY2 prints the raw body when the page lacks either expected text.
    QVERIFY2(page.contains(QStringLiteral("Ruvik")) && page.contains(QStringLiteral("不包含Ruvik")), response.body);
}

void TestServiceWeb::signedInPagesShowTheAccount_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shows");

    // Each row expects a piece of text from the demo account's state or the page's fixed content,
    // found in the GBK-decoded body.
    QTest::newRow("portal home") << "/umc/" << "500.00";
    QTest::newRow("deposit") << "/umc/fund/deposit/" << "当前余额: 500.00";
    QTest::newRow("help centre") << "/umc/helpcenter/" << "帮助中心";
    QTest::newRow("help article") << "/umc/helpcenter/detail/?id=134" << "号码信息由运营商提供";
    QTest::newRow("mall item") << "/umc/mall/detail/index.html?id=20008" << "积分特惠次数";
    QTest::newRow("notice") << "/umc/notice/?id=4" << "关于系统升级维护的通知";
    QTest::newRow("security") << "/umc/security/" << "139****9000";
    QTest::newRow("shop binding") << "/umc/bind/?cc=1" << "TB10002";
    QTest::newRow("registration") << "/umc/reg/phone/" << "注册";
    QTest::newRow("password recovery") << "/umc/forgot/password/" << "123456";
    QTest::newRow("web version") << "/page/" << "订单查询";
    QTest::newRow("personal") << "/page/personal/" << "Tavo版";
    QTest::newRow("orders") << "/page/order/" << "13912345678";
    QTest::newRow("profit") << "/page/reports/" << "利润";
    QTest::newRow("hosting records") << "/page/offline/query/" << "tb_buyer88";
}

void TestServiceWeb::signedInPagesShowTheAccount()
{
    QFETCH(QString, target);
    QFETCH(QString, shows);
    const ServiceProcess::Response response = browse(target);
    QCOMPARE(response.status, 200);
    QVERIFY(response.headers.contains("Content-Type: text/html; charset=gbk"));
    QVERIFY2(Gbk::decode(response.body).contains(shows), response.body);
}

void TestServiceWeb::depositAddsDemoFunds()
{
    // 120.5 is accepted, while -3 and 20000 get the range message, so the balance becomes 500.00
    // plus 120.50, which is 620.50; any refused amount that was added would change that figure.
    QVERIFY(Gbk::decode(browse(QStringLiteral("/umc/fund/deposit/"), "amount=120.5").body).contains(QStringLiteral("储值成功")));
    QVERIFY(Gbk::decode(browse(QStringLiteral("/umc/fund/deposit/"), "amount=-3").body).contains(QStringLiteral("储值金额须在")));
    QVERIFY(Gbk::decode(browse(QStringLiteral("/umc/fund/deposit/"), "amount=20000").body).contains(QStringLiteral("储值金额须在")));
    QCOMPARE(tag(m_service->post(QStringLiteral("/api/user/balance.asp"), m_demo.identity().toLatin1()), "balance"),
             QString("620.50"));
}

void TestServiceWeb::upgradeIsPaidFromTheBalance()
{
    const QString page = QStringLiteral("/api/user/newup.asp?%1&tolevel=3&coupon=").arg(m_demo.identity());
    // GET only shows the price, and charges nothing.
    QVERIFY(Gbk::decode(m_service->get(page)).contains(QStringLiteral("应付金额: <b>599.00</b>")));
    const QByteArray paid = m_service->post(QStringLiteral("/api/user/newup.asp"),
                                            (m_demo.identity() + QStringLiteral("&tolevel=3&coupon=")).toLatin1());
    // After the deposit of 100, the balance is 600.00, and paying 599.00 leaves the 1.00 checked
    // below.
    QVERIFY(Gbk::decode(paid).contains(QStringLiteral("余额不足"))); // 500.00 does not pay 599.00
    // The result is not checked here; the final balance of 1.00 shows the deposit went through.
    browse(QStringLiteral("/umc/fund/deposit/"), "amount=100");
    const QByteArray done = m_service->post(QStringLiteral("/api/user/newup.asp"),
                                            (m_demo.identity() + QStringLiteral("&tolevel=3&coupon=")).toLatin1());
    QVERIFY(Gbk::decode(done).contains(QStringLiteral("升级成功")));
    // Level and balance are read through a new session.
    const Login again = login(*m_service);
    QCOMPARE(tag(m_service->get("/api/user/information.asp?" + again.identity()), "userlevel"), QString("3"));
    QCOMPARE(tag(m_service->post(QStringLiteral("/api/user/balance.asp"), again.identity().toLatin1()), "balance"), QString("1.00"));
    // At level 3, asking for level 2 is refused.
    QVERIFY(Gbk::decode(m_service->get(QStringLiteral("/api/user/newup.asp?%1&tolevel=2").arg(again.identity())))
                .contains(QStringLiteral("无法升级")));
}

void TestServiceWeb::couponMakesTheUpgradeCheaperOnce()
{
    // The same form serves both GET and POST: with the coupon, the price shown for level 1 is
    // 140.00.
    const QString form = m_demo.identity() + QStringLiteral("&tolevel=1&coupon=TOVALU2024SPRING");
    QVERIFY(Gbk::decode(m_service->get("/api/user/newup.asp?" + form)).contains(QStringLiteral("应付金额: <b>140.00</b>")));
    QVERIFY(Gbk::decode(m_service->post(QStringLiteral("/api/user/newup.asp"), form.toLatin1())).contains(QStringLiteral("升级成功")));
    // The coupon is spent by the first upgrade, so checking it again reports that it has been
    // used.
    QCOMPARE(tag(m_service->get(QStringLiteral("/api/soft/actcheck.asp?coupon=TOVALU2024SPRING")), "msg"),
             QString("该折扣券已被使用"));
}

void TestServiceWeb::complaintIsFiledForTheOrder()
{
    // The order is submitted first so that the complaint has a real tranid to refer to.
    const QByteArray order = m_service->get("/api/order/submit.asp?" + m_demo.identity()
                                            + "&orderid=202401011200000077&shoptype=1&account=13912345678&amount=50"
                                              "&partner=0&paypass=" + DemoHash);
    const QString tranid = tag(order, "tranid");
    // The complaint page takes "TVL" followed by the tranid as its orderid, and shows the client's
    // own order number.
    const QString target = QStringLiteral("/api/order/ts.asp?%1&loginname=demo&orderid=TVL%2&history=0").arg(m_demo.identity(), tranid);
    QVERIFY(Gbk::decode(m_service->get(target)).contains(QStringLiteral("202401011200000077")));
    const QByteArray filed = m_service->post(QStringLiteral("/api/order/ts.asp"),
                                             (m_demo.identity() + "&orderid=TVL" + tranid + "&content=%CE%B4%B5%BD%D5%CB").toLatin1());
    QVERIFY(Gbk::decode(filed).contains(QStringLiteral("投诉已受理")));
    // "TVL1" is expected to match no order of this fresh process.
    QVERIFY(Gbk::decode(m_service->get(QStringLiteral("/api/order/ts.asp?%1&orderid=TVL1&history=0").arg(m_demo.identity())))
                .contains(QStringLiteral("订单不存在")));
}

void TestServiceWeb::shopBoundInThePortalIsOfferedForHosting()
{
    // The new shop is bound through the portal with a percent-encoded name.
    QVERIFY(Gbk::decode(browse(QStringLiteral("/umc/bind/"), "bindaccount=%D0%C2%B5%EA").body).contains(QStringLiteral("店铺已绑定")));
    const QByteArray state = m_service->post(QStringLiteral("/api/monitor/third.asp"), m_demo.identity().toLatin1());
    // Three entries are expected after the binding, and the new one carries its openid. The body
    // is decoded from GBK before the name is compared.
    QCOMPARE(state.count("<info>"), 3);
    QVERIFY(Gbk::decode(state).contains(QStringLiteral("<bindaccount>新店</bindaccount><openid>TB10003</openid>")));
}

QTEST_GUILESS_MAIN(TestServiceWeb)
#include "test_service_web.moc"

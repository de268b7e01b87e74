#include "ServiceTestHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace ServiceTest;

// The service on a user's machine can be reached by any local program and by
// web pages in the user's browser: it must stay bounded and keep answering.
class TestServiceHostile : public QObject
{
    Q_OBJECT

private slots:
    void oversizedRequestsAreRefusedAndClosed_data();
    void oversizedRequestsAreRefusedAndClosed();
    void bodyOverTheLimitIsNotReadAsRequests();
    void slowAndIdleClientsDoNotStarveOthers();
    void slowHeadersAndBodiesMeetADeadline_data();
    void slowHeadersAndBodiesMeetADeadline();
    void idleConnectionsMakeRoomForNewOnes();
    void requestLogIsBoundedByBytes();
    void overlappingRangesGetTheFileOnce();
    void adminRefusesBrowsersAndForeignHosts_data();
    void adminRefusesBrowsersAndForeignHosts();
    void offSiteJumpsAreWebLinksOnly_data();
    void offSiteJumpsAreWebLinksOnly();
    void webFormsTakePostsFromTheirOwnPagesOnly_data();
    void webFormsTakePostsFromTheirOwnPagesOnly();
    void failedLoginsAreLimitedPerAccount();
    void smsCodesDieAfterFiveWrongTriesAndSendingIsLimited();
};

namespace {

// What a raw exchange gave: the bytes that came back, and whether the
// service closed the connection within the time given.
struct Exchange
{
    QByteArray reply;
    bool closed = false;
    int status() const { return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0; }
};

std::unique_ptr<QTcpSocket> connectTo(ServiceProcess &service)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), service.port());
    socket->waitForConnected(5000);
    return socket;
}

// Reads until the service closes the connection or waitMs have passed.
void readUntilClosed(QTcpSocket &socket, Exchange &exchange, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < waitMs) {
        socket.waitForReadyRead(50);
        exchange.reply += socket.readAll();
    }
    exchange.reply += socket.readAll();
    exchange.closed = socket.state() != QAbstractSocket::ConnectedState;
}

// Sends the bytes in pieces (stopping when the service closes) and reads what comes back.
Exchange send(ServiceProcess &service, const QByteArray &bytes, int waitMs = 5000)
{
    Exchange exchange;
    auto socket = connectTo(service);
    for (qsizetype at = 0; at < bytes.size() && socket->state() == QAbstractSocket::ConnectedState; at += 64 * 1024) {
        socket->write(bytes.mid(at, 64 * 1024));
        socket->waitForBytesWritten(1000);
        exchange.reply += socket->readAll();
    }
    readUntilClosed(*socket, exchange, waitMs);
    return exchange;
}

QByteArray lines(int count, const QByteArray &line)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += "X-Field-" + QByteArray::number(i) + ": " + line + "\r\n";
    return all;
}

} // namespace

void TestServiceHostile::oversizedRequestsAreRefusedAndClosed_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray start = "GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    QTest::newRow("request line without end") << "GET /" + QByteArray(2 << 20, 'a') << 414;
    QTest::newRow("header line without end") << start + "X-Long: " + QByteArray(2 << 20, 'a') << 431;
    QTest::newRow("too many header fields") << start + lines(500, "v") + "\r\n" << 431;
    QTest::newRow("header block too large") << start + lines(70, QByteArray(1000, 'v')) + "\r\n" << 431;
    QTest::newRow("chunked body")
        << QByteArray("POST /api/sys/vtest.asp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n") << 501;
}

void TestServiceHostile::oversizedRequestsAreRefusedAndClosed()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    const Exchange exchange = send(service, request);
    QVERIFY2(exchange.closed, exchange.reply.left(200).constData());
    QCOMPARE(exchange.status(), status);
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
}

void TestServiceHostile::bodyOverTheLimitIsNotReadAsRequests()
{
    ServiceProcess service;
    QVERIFY(service.start());
    QByteArray smuggled;
    while (smuggled.size() < (2 << 20))
        smuggled += "GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const Exchange exchange = send(service, "POST /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                                + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled);
    QCOMPARE(exchange.status(), 413);
    QVERIFY(exchange.closed);
    QCOMPARE(exchange.reply.count("HTTP/1.1"), 1);
}

// Slow senders and idle connections are many; an ordinary request is still
// answered at once.
void TestServiceHostile::slowAndIdleClientsDoNotStarveOthers()
{
    ServiceProcess service;
    QVERIFY(service.start());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 300; ++i)
        clients.push_back(connectTo(service));
    for (int i = 0; i < 60; ++i) {
        auto slow = connectTo(service);
        slow->write("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1\r\n");
        slow->waitForBytesWritten(1000);
        clients.push_back(std::move(slow));
    }
    const ServiceProcess::Response answer = service.request("GET", QStringLiteral("/api/sys/vtest.asp"), {}, 2000);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray("ok"));
}

void TestServiceHostile::slowHeadersAndBodiesMeetADeadline_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("trickle");
    QTest::newRow("header lines") << QByteArray("GET /api/sys/vtest.asp HTTP/1.1\r\n") << QByteArray("X-Slow: 1\r\n");
    QTest::newRow("body") << QByteArray("POST /api/sys/vtest.asp HTTP/1.1\r\nContent-Length: 10000\r\n\r\n") << QByteArray("a=1&");
}

void TestServiceHostile::slowHeadersAndBodiesMeetADeadline()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, trickle);
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--header-timeout-ms"), QStringLiteral("300")}));
    auto socket = connectTo(service);
    socket->write(start);
    Exchange exchange;
    // Ten seconds of trickling, unless the service ends it first.
    for (int i = 0; i < 100 && socket->state() == QAbstractSocket::ConnectedState; ++i) {
        socket->write(trickle);
        socket->waitForBytesWritten(100);
        socket->waitForReadyRead(100);
        exchange.reply += socket->readAll();
    }
    readUntilClosed(*socket, exchange, 500);
    QVERIFY(exchange.closed);
    QCOMPARE(exchange.status(), 408);
}

void TestServiceHostile::idleConnectionsMakeRoomForNewOnes()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--max-connections"), QStringLiteral("20")}));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(connectTo(service));
        QTest::qWait(5); // each is taken over before the next
    }
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
    // The oldest were closed to make room; the newest still wait.
    QTRY_COMPARE(idle.front()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(idle.back()->state() == QAbstractSocket::ConnectedState);
}

void TestServiceHostile::requestLogIsBoundedByBytes()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const QByteArray big(200 * 1024, 'a');
    for (int i = 0; i < 250; ++i) {
        const Exchange exchange = send(service, "POST /api/user/balance.asp?n=" + QByteArray::number(i)
                                                    + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                                      "Content-Type: application/octet-stream\r\nContent-Length: "
                                                    + QByteArray::number(big.size()) + "\r\n\r\n" + big);
        QCOMPARE(exchange.status(), 200);
    }

    const ServiceProcess::Response dump = service.request("GET", QStringLiteral("/_admin/requests"));
    QVERIFY(dump.complete);
    QVERIFY2(dump.body.size() < (32 << 20) + 4096, QByteArray::number(dump.body.size()).constData());
    const QJsonArray entries = QJsonDocument::fromJson(dump.body).array();
    QVERIFY(entries.size() > 10 && entries.size() < 250);
    const QJsonObject newest = entries.last().toObject();
    QCOMPARE(newest.value("query").toString(), QString("n=249"));
    QCOMPARE(newest.value("body").toString().size(), 64 * 1024);
    QCOMPARE(newest.value("body_length").toInteger(), qint64(big.size()));
}

void TestServiceHostile::overlappingRangesGetTheFileOnce()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const QByteArray file = service.get(QStringLiteral("/download/tovalu-167.exe"));
    QVERIFY(!file.isEmpty());

    QByteArray ranges = "Range: bytes=0-";
    for (int i = 0; i < 1000; ++i)
        ranges += ",0-";
    const auto many = service.request("GET", QStringLiteral("/download/tovalu-167.exe"), {}, 10000, ranges + "\r\n");
    QCOMPARE(many.status, 200);
    QCOMPARE(many.body, file);

    const auto one = service.request("GET", QStringLiteral("/download/tovalu-167.exe"), {}, 10000, "Range: bytes=4-9\r\n");
    QCOMPARE(one.status, 206);
    QCOMPARE(one.body, file.mid(4, 6));
}

void TestServiceHostile::adminRefusesBrowsersAndForeignHosts_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    QTest::newRow("own tools") << QByteArray("Host: 127.0.0.1\r\n") << 200;
    QTest::newRow("localhost with port") << QByteArray("Host: localhost:8080\r\n") << 200;
    QTest::newRow("IPv6 loopback") << QByteArray("Host: [::1]:8080\r\n") << 200;
    QTest::newRow("cross-site post") << QByteArray("Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n") << 403;
    QTest::newRow("own origin still a browser") << QByteArray("Host: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n") << 403;
    QTest::newRow("rebound name") << QByteArray("Host: evil.example:8080\r\n") << 403;
    QTest::newRow("no host") << QByteArray() << 403;
}

void TestServiceHostile::adminRefusesBrowsersAndForeignHosts()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const Exchange exchange = send(service, "POST /_admin/accounts/flags?loginname=demo&balance=1.00 HTTP/1.1\r\n" + headers
                                                + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QCOMPARE(exchange.status(), status);
    const QString balance = tag(service.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance");
    QCOMPARE(balance, status == 200 ? QString("1.00") : QString("500.00"));

    const Exchange read = send(service, "GET /_admin/requests HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n");
    QCOMPARE(read.status(), status);
    QCOMPARE(read.reply.contains(demo.token.toLatin1()), status == 200);
}

void TestServiceHostile::offSiteJumpsAreWebLinksOnly_data()
{
    QTest::addColumn<QString>("jumpurl");
    QTest::addColumn<int>("status");
    QTest::newRow("web page") << "http://shop.example/item?id=1" << 200;
    QTest::newRow("secure web page") << "https://shop.example/" << 200;
    QTest::newRow("script") << "javascript:alert(document.domain)//" << 400;
    QTest::newRow("script in capitals") << "JavaScript:alert(1)" << 400;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << 400;
    QTest::newRow("no host") << "http:///x" << 400;
}

void TestServiceHostile::offSiteJumpsAreWebLinksOnly()
{
    QFETCH(QString, jumpurl);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    const auto page = service.request("GET", QStringLiteral("/page/login/sublogin.asp?sysid=4&jumpurl=") + jumpurl);
    QCOMPARE(page.status, status);
    QCOMPARE(page.body.contains("href=\"" + jumpurl.toLatin1()), status == 200);
}

void TestServiceHostile::webFormsTakePostsFromTheirOwnPagesOnly_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own page") << QByteArray("Origin: http://{host}\r\n") << true;
    QTest::newRow("own page by referer") << QByteArray("Referer: http://{host}/umc/fund/deposit/\r\n") << true;
    QTest::newRow("no browser") << QByteArray() << true;
    QTest::newRow("other site") << QByteArray("Origin: http://evil.example\r\n") << false;
    QTest::newRow("other site by referer") << QByteArray("Referer: http://evil.example/{host}/\r\n") << false;
    QTest::newRow("same host, other port") << QByteArray("Origin: http://127.0.0.1:1\r\n") << false;
    QTest::newRow("sandboxed page") << QByteArray("Origin: null\r\n") << false;
}

void TestServiceHostile::webFormsTakePostsFromTheirOwnPagesOnly()
{
    QFETCH(QByteArray, headers);
    QFETCH(bool, accepted);
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    const auto signIn = service.request("GET", "/api/user/gotxz.asp?" + demo.identity());
    QVERIFY(signIn.headers.contains("HttpOnly"));
    QVERIFY(signIn.headers.contains("SameSite=Lax"));

    headers.replace("{host}", service.host().toLatin1());
    const QByteArray cookie = "Cookie: tvlsid=" + demo.token.toLatin1() + "\r\n";
    const auto deposit = service.request("POST", QStringLiteral("/umc/fund/deposit/"), "amount=100", 10000, cookie + headers);
    QCOMPARE(deposit.status, accepted ? 200 : 403);
    const QString balance = tag(service.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance");
    QCOMPARE(balance, accepted ? QString("600.00") : QString("500.00"));
}

void TestServiceHostile::failedLoginsAreLimitedPerAccount()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--login-failures"), QStringLiteral("3")}));
    const auto attempt = [&](const QString &name, const QString &hash) {
        return service.get(QStringLiteral("/api/user/login.asp?loginname=%1&password=%2&ver=167").arg(name, hash));
    };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tag(attempt("demo", "0000000000000000"), "msg"), QString("用户名或密码错误"));
    const QByteArray locked = attempt("demo", DemoHash);
    QCOMPARE(tag(locked, "status"), QString("1"));
    QCOMPARE(tag(locked, "msg"), QString("密码错误次数过多,请10分钟后再试"));
    QVERIFY(tag(locked, "token").isNull());
    QCOMPARE(tag(attempt("13800138000", DemoHash), "status"), QString("0")); // other accounts log in
}

void TestServiceHostile::smsCodesDieAfterFiveWrongTriesAndSendingIsLimited()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--sms-sends"), QStringLiteral("2")}));
    const Login demo = login(service);
    const auto sendCode = [&] { return service.get("/api/user/smscheck.asp?" + demo.identity()); };
    const auto check = [&](const QString &code) {
        return service.get("/api/user/smscheck.asp?" + demo.identity() + "&vcode=" + code);
    };

    QCOMPARE(tag(sendCode(), "status"), QString("0"));
    const QString code = service.lastSmsCode();
    const QString wrong = QString::number((code.toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tag(check(wrong), "msg"), QString("验证码错误"));
    QCOMPARE(tag(check(code), "msg"), QString("验证码已失效,请重新获取"));

    QCOMPARE(tag(sendCode(), "status"), QString("0"));
    QCOMPARE(tag(check(service.lastSmsCode()), "status"), QString("0"));
    const QByteArray third = sendCode();
    QCOMPARE(tag(third, "status"), QString("1"));
    QCOMPARE(tag(third, "msg"), QString("验证码发送过于频繁,请10分钟后再试"));
}

QTEST_GUILESS_MAIN(TestServiceHostile)
#include "test_service_hostile.moc"

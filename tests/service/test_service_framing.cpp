#include "RawExchange.h"
#include "ServiceTestHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace RawExchange;
using namespace ServiceTest;

// A request must be framed by the service exactly as its HTTP library reads
// it: whatever the library would read beyond what was framed (a body nobody
// counted, header lines nobody checked) is refused before a worker is spent.
class TestServiceFraming : public QObject
{
    Q_OBJECT

private slots:
    void hostileFramingsAreAnsweredAtOnce_data();
    void hostileFramingsAreAnsweredAtOnce();
    void bareLineFeedTricklesHoldNoWorker();
    void unreadableRangesAreIgnored_data();
    void unreadableRangesAreIgnored();
    void openFileLimitIsRaisedToTheHardOne();
    void connectionsStayWithinTheOpenFileLimit();
};

void TestServiceFraming::hostileFramingsAreAnsweredAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray get = "GET /api/sys/vtest.asp HTTP/1.1";
    const QByteArray post = "POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1";
    // 64 KiB that inflate to 64 MiB.
    const QByteArray bomb = qCompress(QByteArray(64 << 20, 'k'), 9).mid(4);
    const QByteArray length = QByteArray::number(bomb.size());
    // Each request stops where a reader that takes more would wait for more.
    QTest::newRow("bare LF after the request line") << get + "\nHost: x\r\n\r\n" << 400;
    QTest::newRow("bare LF after a header line") << get + "\r\nHost: x\n\n" << 400;
    QTest::newRow("bare LF as the blank line") << get + "\r\nHost: x\r\n\n" << 400;
    QTest::newRow("bare LF in the middle of the head") << get + "\r\nX-A: 1\nX-B: 2\r\n\r\n" << 400;
    QTest::newRow("bare LF before Content-Encoding")
        << post + "\nContent-Encoding: gzip\r\nContent-Length: " + length + "\r\n\r\n" + bomb << 400;
    QTest::newRow("bare LF before Content-Length")
        << post + "\n\nContent-Length: 268435456\r\n\r\n" + QByteArray(4 << 20, 'a') << 400;
    QTest::newRow("bare LF before Transfer-Encoding")
        << post + "\n\nTransfer-Encoding: chunked\r\n\r\n10000000\r\n" + QByteArray(4 << 20, 'a') << 400;
    QTest::newRow("PRI without length") << QByteArray("PRI * HTTP/1.1\r\nHost: x\r\n\r\nSM\r\n\r\n") << 501;
    QTest::newRow("PRI with a length")
        << QByteArray("PRI * HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n") + QByteArray(4 << 20, 'a') << 501;
    QTest::newRow("CONNECT") << QByteArray("CONNECT 127.0.0.1:80 HTTP/1.1\r\nHost: x\r\n\r\n") << 501;
    QTest::newRow("unknown method") << QByteArray("BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n") << 501;
    QTest::newRow("DELETE without length") << QByteArray("DELETE /api/sys/vtest.asp HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
    QTest::newRow("PATCH without length") << QByteArray("PATCH /api/sys/vtest.asp HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
}

// The connection stays open after the request: a reader that waits for more
// holds a worker and answers late or never.
void TestServiceFraming::hostileFramingsAreAnsweredAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    auto socket = connectTo(service);
    Exchange exchange;
    // The answer may come before the rest of the request has left: sending stops then.
    for (qsizetype at = 0; at < request.size() && exchange.reply.isEmpty()
                           && socket->state() == QAbstractSocket::ConnectedState;
         at += 64 * 1024) {
        socket->write(request.mid(at, 64 * 1024));
        socket->waitForBytesWritten(1000);
        exchange.reply += socket->readAll();
    }
    // Well within the library's own wait of 5 s for a byte.
    while (exchange.reply.size() < 12 && socket->waitForReadyRead(3000))
        exchange.reply += socket->readAll();
    QCOMPARE(exchange.status(), status);
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
}

// Thirty clients send a head ended by bare line feeds and then a byte now and
// then: none may hold a worker, so an order placed meanwhile is answered.
void TestServiceFraming::bareLineFeedTricklesHoldNoWorker()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    std::vector<std::unique_ptr<QTcpSocket>> trickles;
    for (int i = 0; i < 30; ++i) {
        trickles.push_back(connectTo(service));
        trickles.back()->write("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: x\n\n");
        trickles.back()->waitForBytesWritten(1000);
    }
    for (int round = 0; round < 3; ++round) {
        for (const auto &trickle : trickles) {
            if (trickle->state() == QAbstractSocket::ConnectedState) {
                trickle->write("X");
                trickle->waitForBytesWritten(100);
            }
        }
        const auto balance = service.request("POST", QStringLiteral("/api/user/balance.asp"),
                                             demo.identity().toLatin1(), 4000);
        QCOMPARE(balance.status, 200);
        QCOMPARE(tag(balance.body, "balance"), QString("500.00"));
    }
}

void TestServiceFraming::unreadableRangesAreIgnored_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    QTest::newRow("end before start, file") << "/download/tovalu-167.exe" << QByteArray("bytes=5-3");
    QTest::newRow("other unit, file") << "/download/tovalu-167.exe" << QByteArray("items=0-5");
    QTest::newRow("no number, file") << "/download/tovalu-167.exe" << QByteArray("bytes=x-");
    QTest::newRow("end before start, call") << "/api/sys/vtest.asp" << QByteArray("bytes=5-3");
    QTest::newRow("other unit, page") << "/umc/helpcenter/" << QByteArray("items=0-5");
}

// A Range that cannot be read is ignored: the whole reply, as without one.
void TestServiceFraming::unreadableRangesAreIgnored()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    ServiceProcess service;
    QVERIFY(service.start());
    const auto whole = service.request("GET", path);
    const auto ranged = service.request("GET", path, {}, 10000, "Range: " + range + "\r\n");
    QCOMPARE(ranged.status, whole.status);
    QVERIFY(!ranged.headers.contains("Content-Range"));
    QCOMPARE(ranged.body, whole.body);
}

namespace {

// A service started by a shell with the given ulimit options for open files.
QString serviceUnderLimit(QTemporaryDir &dir, const QByteArray &ulimit)
{
    const QString path = dir.filePath(QStringLiteral("limited-service"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nulimit " + ulimit + " || exit 3\nexec '" TOVALU_SERVICE_PATH "' \"$@\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Idle connections opened one after another, each taken over before the next.
std::vector<std::unique_ptr<QTcpSocket>> idleConnections(ServiceProcess &service, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < count; ++i) {
        idle.push_back(connectTo(service));
        if (i % 20 == 0)
            QTest::qWait(5);
    }
    return idle;
}

} // namespace

// A low soft limit on open files is raised as far as the hard one allows, so
// that many idle connections do not keep others from being accepted.
void TestServiceFraming::openFileLimitIsRaisedToTheHardOne()
{
    QTemporaryDir dir;
    ServiceProcess service(serviceUnderLimit(dir, "-Sn 64"));
    QVERIFY(service.start({QStringLiteral("--idle-timeout-ms"), QStringLiteral("60000")}));
    const auto idle = idleConnections(service, 300);
    const auto answer = service.request("GET", QStringLiteral("/api/sys/vtest.asp"), {}, 5000);
    QCOMPARE(answer.body, QByteArray("ok"));
}

// Under a hard limit the connections stay below it: the one idle longest is
// closed to make room, and a newcomer is accepted and answered.
void TestServiceFraming::connectionsStayWithinTheOpenFileLimit()
{
    QTemporaryDir dir;
    ServiceProcess service(serviceUnderLimit(dir, "-n 128"));
    QVERIFY(service.start({QStringLiteral("--idle-timeout-ms"), QStringLiteral("60000")}));
    const auto idle = idleConnections(service, 300);
    const auto answer = service.request("GET", QStringLiteral("/api/sys/vtest.asp"), {}, 5000);
    QCOMPARE(answer.body, QByteArray("ok"));
    QTRY_COMPARE(idle.front()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(idle.back()->state() == QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(TestServiceFraming)
#include "test_service_framing.moc"

/*
 * Starts the service as a separate process and sends it malformed, oversized, slow, cross-site and
 * guessing requests, checking that each is refused with a fitting status while ordinary requests
 * are still answered. Raw bytes go through RawExchange's send and readUntilClosed, whose Exchange
 * gives the reply, its status and whether the service closed the connection. ServiceProcess gives
 * normal requests, admin calls and start options that tighten the limits under test. Each test
 * starts its own process, so limits, logs and counters never carry over between rows. The
 * request-log tests compare masked values against loggedSecret of the value sent.
 */
#include "LoggedSecret.h"
#include "RawExchange.h"
#include "ServiceTestHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace RawExchange;
using namespace ServiceTest;

// The service on a user's machine can be reached by any local program and by
// web pages in the user's browser: it must stay bounded and keep answering.
class TestServiceHostile : public QObject
{
    Q_OBJECT

private slots:
    void hostileRequestsAreRefusedAndClosed_data();
    void hostileRequestsAreRefusedAndClosed();
    void bodyOverTheLimitIsNotReadAsRequests();
    void parametersAreBoundedPerRequest_data();
    void parametersAreBoundedPerRequest();
    void requestsWaitingForAWorkerCountInTheBufferedBytes();
    void slowAndIdleClientsDoNotStarveOthers();
    void slowHeadersAndBodiesMeetADeadline_data();
    void slowHeadersAndBodiesMeetADeadline();
    void idleConnectionsMakeRoomForNewOnes();
    void requestLogIsBoundedByBytes();
    void requestLogHidesSecrets_data();
    void requestLogHidesSecrets();
    void rangesAreServedFromTheFile_data();
    void rangesAreServedFromTheFile();
    void downloadsThatAreNotReadHoldFewWorkers();
    void adminRefusesBrowsersAndForeignHosts_data();
    void adminRefusesBrowsersAndForeignHosts();
    void offSiteJumpsAreWebLinksOnly_data();
    void offSiteJumpsAreWebLinksOnly();
    void webFormsTakePostsFromTheirOwnPagesOnly_data();
    void webFormsTakePostsFromTheirOwnPagesOnly();
    void failedLoginsAreLimitedPerAccount();
    void wrongMachineAddressesAreLimitedPerAccount();
    void smsCodesDieAfterFiveWrongTriesAndSendingIsLimited();
};

namespace {

// Builds count distinct fields X-Field-0, X-Field-1 and so on, each ending in CRLF but with no
// blank line, so callers end the header block themselves or leave it open.
QByteArray lines(int count, const QByteArray &line)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += "X-Field-" + QByteArray::number(i) + ": " + line + "\r\n";
    return all;
}

} // namespace

void TestServiceHostile::hostileRequestsAreRefusedAndClosed_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // The common start with a Host line; rows append fields and either add the blank line or leave
    // the block unended.
    const QByteArray start = "GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // 64 KiB that inflate to 64 MiB: the library would inflate them whole before any limit.
    const QByteArray bomb = qCompress(QByteArray(64 << 20, 'k'), 9).mid(4);
    // Content-Length matches the compressed size exactly, so the whole body arrives and 415 can
    // only come from the encoding, not from size or a timeout.
    const auto compressed = [&](const QByteArray &encoding) {
        return "POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Encoding: " + encoding
               + "\r\nContent-Length: " + QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb;
    };
    QTest::newRow("gzip body") << compressed("gzip") << 415;
    QTest::newRow("deflate body") << compressed("deflate") << 415;
    QTest::newRow("brotli body") << compressed("br") << 415;
    // Coding names are matched without regard to case and every listed coding is checked, so a
    // leading identity does not let GZIP through.
    QTest::newRow("encoding in capitals, after identity") << compressed("identity, GZIP") << 415;
    // 2 << 20 is 2 MiB with no CRLF, so the request line is refused as too long (414) before it
    // ever ends.
    QTest::newRow("request line without end") << "GET /" + QByteArray(2 << 20, 'a') << 414;
    // The same holds for a single header line, answered with 431.
    QTest::newRow("header line without end") << start + "X-Long: " + QByteArray(2 << 20, 'a') << 431;
    // 500 short fields exceed the allowed count although they are small in bytes.
    QTest::newRow("too many header fields") << start + lines(500, "v") + "\r\n" << 431;
    // 70 fields of 1000 bytes, about 70 KB, are few but too large as a block.
    QTest::newRow("header block too large") << start + lines(70, QByteArray(1000, 'v')) + "\r\n" << 431;
    // Chunked bodies are not read: 501, and the close keeps the chunk bytes from being parsed as
    // the next request.
    QTest::newRow("chunked body")
        << QByteArray("POST /api/sys/vtest.asp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n") << 501;
}

void TestServiceHostile::hostileRequestsAreRefusedAndClosed()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    const Exchange exchange = send(service, request);
    // The connection must be closed, since leftover bytes would otherwise be read as a new
    // request; up to 200 bytes of the reply explain a failure.
    QVERIFY2(exchange.closed, exchange.reply.left(200).constData());
    QCOMPARE(exchange.status(), status);
    // A later ordinary request proves the refusal left the service running.
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
}

void TestServiceHostile::bodyOverTheLimitIsNotReadAsRequests()
{
    ServiceProcess service;
    QVERIFY(service.start());
    QByteArray smuggled;
    // Repeated complete GET requests, about 2 MiB of them, form the body. If the body were skipped
    // or parsed as requests, the reply would hold many status lines.
    while (smuggled.size() < (2 << 20))
        smuggled += "GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const Exchange exchange = send(service, "POST /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                                + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled);
    QCOMPARE(exchange.status(), 413);
    QVERIFY(exchange.closed);
    // Only the 413 answer is sent, so none of the GETs inside the body were answered.
    QCOMPARE(exchange.reply.count("HTTP/1.1"), 1);
}

void TestServiceHostile::parametersAreBoundedPerRequest_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Builds k0=&k1=&… with empty values, so the count rises while the bytes stay few.
    const auto parameters = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += (i ? "&k" : "k") + QByteArray::number(i) + '=';
        return text;
    };
    QTest::newRow("a hundred") << QByteArray() << parameters(100) << 200;
    // The limit is 100 per request, so 101 gets 413.
    QTest::newRow("one more") << QByteArray() << parameters(101) << 413;
    // Query and body are counted together: 60 + 41 = 101.
    QTest::newRow("query and body together") << parameters(60) << parameters(41) << 413;
    // 140000 parameters cut to just under 1 MiB keep the body small enough that the refusal comes
    // from the count.
    QTest::newRow("a megabyte of them") << QByteArray() << parameters(140000).left((1 << 20) - 100) << 413;
    // 100000 separators with nothing between them are skipped rather than counted, so the one real
    // parameter passes.
    QTest::newRow("empty ones cost nothing") << QByteArray() << QByteArray(100000, '&') + "userid=1" << 200;
}

// Parameters are read before the service's lock and only so many: a form
// that is all parameters is refused without reading it all.
void TestServiceHostile::parametersAreBoundedPerRequest()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    // As text: the library itself refuses form-encoded bodies beyond 8 KiB.
    const Exchange exchange = send(service, "POST /api/user/balance.asp?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                            "Content-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                                            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QCOMPARE(exchange.status(), status);
    // Read as a call without a session, or refused with a page.
    QCOMPARE(tag(exchange.reply, "status"), status == 200 ? QString("100") : QString());
}

// Requests that have arrived whole but wait for a worker are held in memory
// too: with every worker busy, the gate refuses bodies beyond the cap (64 MiB).
void TestServiceHostile::requestsWaitingForAWorkerCountInTheBufferedBytes()
{
    ServiceProcess service;
    QVERIFY(service.start());
    // The next 24 vtest calls each wait 8 s, so the 24 held connections keep workers busy while
    // the large bodies arrive.
    service.admin(QStringLiteral("faults?path=/api/sys/vtest.asp&kind=slow&delay_ms=8000&count=24"));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 24; ++i) {
        held.push_back(connectTo(service));
        held.back()->write("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        held.back()->waitForBytesWritten(1000);
    }
    // Gives the service time to take up the slow calls before the posts begin.
    QTest::qWait(300);

    // 80 bodies of just under 1 MiB make about 80 MiB against the 64 MiB cap, so some must wait
    // and some must be refused.
    const QByteArray body((1 << 20) - 100, 'b');
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    for (int i = 0; i < 80; ++i) {
        senders.push_back(connectTo(service));
        senders.back()->write("POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                              "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        senders.back()->waitForBytesWritten(1000);
    }
    int refused = 0;
    for (const auto &sender : senders) {
        Exchange exchange;
        readUntilClosed(*sender, exchange, 50);
        refused += exchange.status() == 503;
    }
    // At least 10 of the 80 must get 503, but not all of them, so the cap refuses the excess while
    // still admitting bodies.
    QVERIFY2(refused >= 10, QByteArray::number(refused).constData());
    QVERIFY(refused < 80);
}

// Slow senders and idle connections are many; an ordinary request is still
// answered at once.
void TestServiceHostile::slowAndIdleClientsDoNotStarveOthers()
{
    ServiceProcess service;
    QVERIFY(service.start());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // 300 connections that never send a byte.
    for (int i = 0; i < 300; ++i)
        clients.push_back(connectTo(service));
    for (int i = 0; i < 60; ++i) {
        auto slow = connectTo(service);
        // 60 requests whose header block never ends, holding connections in header reading.
        slow->write("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1\r\n");
        slow->waitForBytesWritten(1000);
        clients.push_back(std::move(slow));
    }
    // 2000 ms is what "at once" means here.
    const ServiceProcess::Response answer = service.request("GET", QStringLiteral("/api/sys/vtest.asp"), {}, 2000);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray("ok"));
}

void TestServiceHostile::slowHeadersAndBodiesMeetADeadline_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("trickle");
    QTest::newRow("header lines") << QByteArray("GET /api/sys/vtest.asp HTTP/1.1\r\n") << QByteArray("X-Slow: 1\r\n");
    // Content-Length 10000 with four bytes per write: 100 writes give only 400 bytes, so the body
    // never completes by itself.
    QTest::newRow("body") << QByteArray("POST /api/sys/vtest.asp HTTP/1.1\r\nContent-Length: 10000\r\n\r\n") << QByteArray("a=1&");
}

void TestServiceHostile::slowHeadersAndBodiesMeetADeadline()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, trickle);
    ServiceProcess service;
    // A 300 ms header deadline keeps the test short.
    QVERIFY(service.start({QStringLiteral("--header-timeout-ms"), QStringLiteral("300")}));
    auto socket = connectTo(service);
    socket->write(start);
    Exchange exchange;
    // Ten seconds of trickling, unless the service ends it first.
    for (int i = 0; i < 100 && socket->state() == QAbstractSocket::ConnectedState; ++i) {
        // Bytes keep arriving about every 100 ms, so a timeout reset by each read would never
        // fire; the expected 408 shows the deadline runs from the start.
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
    // 20 allowed against 40 opened, so at least half must be closed.
    QVERIFY(service.start({QStringLiteral("--max-connections"), QStringLiteral("20")}));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(connectTo(service));
        QTest::qWait(5); // each is taken over before the next
    }
    // This request also needs a slot and must still get one.
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
    // The oldest were closed to make room; the newest still wait.
    QTRY_COMPARE(idle.front()->state(), QAbstractSocket::UnconnectedState);
    // The newest connections stay open, so only the oldest idle ones are dropped.
    QVERIFY(idle.back()->state() == QAbstractSocket::ConnectedState);
}

void TestServiceHostile::requestLogIsBoundedByBytes()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("requests.jsonl"));
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--request-log"), file}));
    // 200 KiB × 250 = 50000 KiB, about 49 MiB of bodies, more than the 32 MiB the log may keep.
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
    // The dump is bounded by 32 MiB plus 4096 bytes for the JSON around the entries.
    QVERIFY2(dump.body.size() < (32 << 20) + 4096, QByteArray::number(dump.body.size()).constData());
    const QJsonArray entries = QJsonDocument::fromJson(dump.body).array();
    // More than 10 but fewer than 250 entries: old ones were dropped, but not all.
    QVERIFY(entries.size() > 10 && entries.size() < 250);
    const QJsonObject newest = entries.last().toObject();
    QCOMPARE(newest.value("query").toString(), QString("n=249"));
    // Each entry keeps 64 KiB of the 200 KiB body, and body_length records the full 204800.
    QCOMPARE(newest.value("body").toString().size(), 64 * 1024);
    QCOMPARE(newest.value("body_length").toInteger(), qint64(big.size()));

    // The file keeps as much, and the older part once more.
    QVERIFY(QFileInfo(file).size() <= (32 << 20));
    QVERIFY(QFileInfo(file + ".1").size() <= (32 << 20));
    QFile newer(file);
    QVERIFY(newer.open(QIODevice::ReadOnly));
    // The last line of the current file is the newest request, so older lines are the ones moved
    // to .1.
    const QList<QByteArray> lines = newer.readAll().trimmed().split('\n');
    QCOMPARE(QJsonDocument::fromJson(lines.last()).object().value("query").toString(), QString("n=249"));
    // Together the two files hold more than 32 MiB, which shows a rotation took place.
    QCOMPARE(QFileInfo(file).size() + QFileInfo(file + ".1").size() > (32 << 20), true);
}

void TestServiceHostile::requestLogHidesSecrets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("loggedQuery");
    QTest::addColumn<QByteArray>("loggedBody");
    QTest::addColumn<QByteArray>("loggedHeader"); // "Name: value" as logged, or empty
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    const QByteArray hash = "49ba59abbe56e057";
    QTest::newRow("login")
        << "/api/user/login.asp?loginname=demo&password=" + hash + "&ver=167" << QByteArray() << QByteArray()
        << "loginname=demo&password=" + loggedSecret(hash) + "&ver=167" << QByteArray() << QByteArray();
    // Blanks around keys and values must not hide the key, and they stay in the logged text as
    // sent.
    QTest::newRow("identity with blanks")
        << QByteArray("/api/user/information.asp") << "UserId = 10001 & Token = " + token + " & MAC = 0123456789ABCDEF"
        << QByteArray() << QByteArray()
        << "UserId = 10001 & Token = " + loggedSecret(token) + " & MAC = 0123456789ABCDEF" << QByteArray();
    QTest::newRow("order with payment password")
        << "/api/order/submit.asp?userid=10001&token=" + token + "&orderid=7&paypass=" + hash + "&mac=AB"
        << QByteArray() << QByteArray()
        << "userid=10001&token=" + loggedSecret(token) + "&orderid=7&paypass=" + loggedSecret(hash) + "&mac=AB"
        << QByteArray() << QByteArray();
    // Old and new passwords are both masked, the new one still percent-escaped as sent. The
    // session cookie is masked while the theme cookie stays.
    QTest::newRow("password change")
        << QByteArray("/umc/security/") << QByteArray("kind=pay&old=123456&new=Secret%23789")
        << "Cookie: theme=dark; tvlsid=" + token + "\r\n" << QByteArray()
        << "kind=pay&old=" + loggedSecret(QByteArray("123456")) + "&new=" + loggedSecret(QByteArray("Secret%23789"))
        << "Cookie: theme=dark; tvlsid=" + loggedSecret(token);
    // %74oken is token with its first letter percent-escaped, and PASSWORD is in capitals. Keys
    // are matched after decoding and without regard to case, while the logged text keeps the
    // spelling sent.
    QTest::newRow("key spelled otherwise")
        << "/api/user/balance.asp?%74oken=" + token + "&PASSWORD=x" << QByteArray() << QByteArray()
        << "%74oken=" + loggedSecret(token) + "&PASSWORD=" + loggedSecret(QByteArray("x")) << QByteArray() << QByteArray();
    // Secrets inside a URL in a header, here the Referer, are masked too.
    QTest::newRow("address the page came from")
        << QByteArray("/umc/") << QByteArray() << "Referer: http://127.0.0.1/page/Quicklogin/?userid=1&token=" + token + "\r\n"
        << QByteArray() << QByteArray() << "Referer: http://127.0.0.1/page/Quicklogin/?userid=1&token=" + loggedSecret(token);
}

// Replayed from the log, a password digest logs in and a token is a session:
// both logs keep secrets masked and every other byte as sent.
void TestServiceHostile::requestLogHidesSecrets()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, loggedQuery);
    QFETCH(QByteArray, loggedBody);
    QFETCH(QByteArray, loggedHeader);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("requests.jsonl"));
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--request-log"), file}));
    // GET when the row has no body, POST otherwise.
    service.request(body.isEmpty() ? "GET" : "POST", QString::fromLatin1(target), body, 10000, headers);

    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The log file must not be readable by group or others.
    QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // The service's in-memory log and the first line of the file are held to the same
    // expectations.
    const QJsonArray logs[] = {service.requests(), QJsonArray{QJsonDocument::fromJson(written.readLine()).object()}};
    for (const QJsonArray &log : logs) {
        QCOMPARE(log.size(), 1);
        const QJsonObject entry = log.first().toObject();
        QCOMPARE(entry.value("query").toString().toLatin1(), loggedQuery);
        QCOMPARE(entry.value("body").toString().toLatin1(), loggedBody);
        // body_base64 must decode to the same masked body, so the raw copy hides secrets too.
        QCOMPARE(QByteArray::fromBase64(entry.value("body_base64").toString().toLatin1()), loggedBody);
        if (!loggedHeader.isEmpty()) {
            const qsizetype colon = loggedHeader.indexOf(':');
            QCOMPARE(entry.value("headers").toObject().value(QString::fromLatin1(loggedHeader.left(colon))).toString().toLatin1(),
                     loggedHeader.mid(colon + 2));
        }
    }
}

void TestServiceHostile::rangesAreServedFromTheFile_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last"); // -1: the file's last byte
    // bytes=0- plus 1000 more ",0-" asks for the whole file 1001 times; the expected reply is one
    // plain 200 with the file once.
    QByteArray overlapping = "bytes=0-";
    for (int i = 0; i < 1000; ++i)
        overlapping += ",0-";
    QTest::newRow("one range") << QByteArray("bytes=4-9") << 206 << 4 << 9;
    QTest::newRow("to the end") << QByteArray("bytes=10-") << 206 << 10 << -1;
    // An end past the file is clamped to the last byte.
    QTest::newRow("end beyond the file") << QByteArray("bytes=10-99999999") << 206 << 10 << -1;
    // A start past the file gets 416 and no body; first and last are unused.
    QTest::newRow("start beyond the file") << QByteArray("bytes=99999999999-") << 416 << 0 << 0;
    QTest::newRow("overlapping ranges: the file once") << overlapping << 200 << 0 << -1;
}

void TestServiceHostile::rangesAreServedFromTheFile()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QFETCH(int, last);
    ServiceProcess service;
    QVERIFY(service.start());
    const QString path = QStringLiteral("/download/tovalu-167.exe");
    // The whole file, read once without a range, is what every ranged reply is compared with.
    const QByteArray file = service.get(path);
    QVERIFY(file.startsWith("\x7f" "ELF"));
    // For example, bytes=10- on a 1000-byte file expects "Content-Range: bytes 10-999/1000" and
    // file.mid(10, 990).
    if (last < 0)
        last = int(file.size()) - 1;

    const auto answer = service.request("GET", path, {}, 10000, "Range: " + range + "\r\n");
    QCOMPARE(answer.status, status);
    QVERIFY(answer.complete);
    const QByteArray size = QByteArray::number(file.size());
    if (status == 206) {
        QVERIFY2(answer.headers.contains("\r\nContent-Range: bytes " + QByteArray::number(first) + '-'
                                         + QByteArray::number(last) + '/' + size),
                 answer.headers.constData());
    }
    if (status == 416)
        QVERIFY2(answer.headers.contains("\r\nContent-Range: bytes */" + size), answer.headers.constData());
    if (status == 200)
        QVERIFY(!answer.headers.contains("Content-Range"));
    QCOMPARE(answer.body, status == 416 ? QByteArray() : file.mid(first, last - first + 1));
}

// A client that never reads its download holds a worker until the write
// times out: few downloads are sent at once, and everyone else is answered.
void TestServiceHostile::downloadsThatAreNotReadHoldFewWorkers()
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("tovalu.exe")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("\x7f" "ELF");
    // Resizing to 96 MiB after a four-byte header gives a large file without writing its contents.
    QVERIFY(big.resize(96 << 20));
    big.close();
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--update-file"), big.fileName()}));
    const QString path = QStringLiteral("/download/tovalu-167.exe");

    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(connectTo(service));
        // A one-byte read buffer makes each socket stop taking data almost at once, so the
        // service's writes back up.
        stalled.back()->setReadBufferSize(1);
        stalled.back()->write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        stalled.back()->waitForBytesWritten(1000);
    }
    const auto firstBytes = [&] { return service.request("GET", path, {}, 10000, "Range: bytes=0-3\r\n").status; };
    // Retries until a ranged request is refused with 503, which shows the stalled downloads have
    // used up the room for downloads.
    QTRY_COMPARE(firstBytes(), 503);
    // Other requests are still answered meanwhile.
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));

    // Destroying the sockets closes them; once the service notices, a four-byte range is served
    // with 206 again.
    stalled.clear();
    QTRY_COMPARE(firstBytes(), 206);
}

void TestServiceHostile::adminRefusesBrowsersAndForeignHosts_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    QTest::newRow("own tools") << QByteArray("Host: 127.0.0.1\r\n") << 200;
    // Loopback names and addresses are accepted with or without a port.
    QTest::newRow("localhost with port") << QByteArray("Host: localhost:8080\r\n") << 200;
    QTest::newRow("IPv6 loopback") << QByteArray("Host: [::1]:8080\r\n") << 200;
    QTest::newRow("cross-site post") << QByteArray("Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n") << 403;
    // Any Origin header marks a browser, so even the service's own origin is refused.
    QTest::newRow("own origin still a browser") << QByteArray("Host: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n") << 403;
    // A foreign name in Host is refused even though the connection arrived on loopback.
    QTest::newRow("rebound name") << QByteArray("Host: evil.example:8080\r\n") << 403;
    // Without Host the request is refused as well.
    QTest::newRow("no host") << QByteArray() << 403;
}

void TestServiceHostile::adminRefusesBrowsersAndForeignHosts()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    ServiceProcess service;
    QVERIFY(service.start());
    const Login demo = login(service);
    // The flag call would set demo's balance to 1.00, so the balance shows whether it ran.
    const Exchange exchange = send(service, "POST /_admin/accounts/flags?loginname=demo&balance=1.00 HTTP/1.1\r\n" + headers
                                                + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QCOMPARE(exchange.status(), status);
    const QString balance = tag(service.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance");
    // 500.00 is demo's balance when the call was refused.
    QCOMPARE(balance, status == 200 ? QString("1.00") : QString("500.00"));

    const Exchange read = send(service, "GET /_admin/requests HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n");
    QCOMPARE(read.status(), status);
    // The masked token of demo's login appears only in an allowed dump, so a refused read returned
    // no log.
    QCOMPARE(read.reply.contains(loggedSecret(demo.token.toLatin1())), status == 200);
}

void TestServiceHostile::offSiteJumpsAreWebLinksOnly_data()
{
    QTest::addColumn<QString>("jumpurl");
    QTest::addColumn<int>("status");
    QTest::newRow("web page") << "http://shop.example/item?id=1" << 200;
    QTest::newRow("secure web page") << "https://shop.example/" << 200;
    QTest::newRow("script") << "javascript:alert(document.domain)//" << 400;
    // Schemes are matched without regard to case.
    QTest::newRow("script in capitals") << "JavaScript:alert(1)" << 400;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << 400;
    // A web scheme with an empty host is refused.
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
    // The link is written into the page only when it was accepted.
    QCOMPARE(page.body.contains("href=\"" + jumpurl.toLatin1()), status == 200);
}

void TestServiceHostile::webFormsTakePostsFromTheirOwnPagesOnly_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own page") << QByteArray("Origin: http://{host}\r\n") << true;
    QTest::newRow("own page by referer") << QByteArray("Referer: http://{host}/umc/fund/deposit/\r\n") << true;
    // With neither Origin nor Referer, the post is treated as coming from a program rather than a
    // page.
    QTest::newRow("no browser") << QByteArray() << true;
    QTest::newRow("other site") << QByteArray("Origin: http://evil.example\r\n") << false;
    // A foreign site with this host in its path is still a foreign site.
    QTest::newRow("other site by referer") << QByteArray("Referer: http://evil.example/{host}/\r\n") << false;
    // An origin must match the port as well as the host.
    QTest::newRow("same host, other port") << QByteArray("Origin: http://127.0.0.1:1\r\n") << false;
    // The "null" origin that sandboxed pages send is refused.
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
    // The session cookie set at sign-in must be HttpOnly and SameSite=Lax.
    QVERIFY(signIn.headers.contains("HttpOnly"));
    QVERIFY(signIn.headers.contains("SameSite=Lax"));

    headers.replace("{host}", service.host().toLatin1());
    const QByteArray cookie = "Cookie: tvlsid=" + demo.token.toLatin1() + "\r\n";
    const auto deposit = service.request("POST", QStringLiteral("/umc/fund/deposit/"), "amount=100", 10000, cookie + headers);
    QCOMPARE(deposit.status, accepted ? 200 : 403);
    const QString balance = tag(service.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance");
    // 500.00 plus the 100 deposit gives 600.00; a refused post leaves 500.00.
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
    // A locked login answers status 1 with no token, so even the right hash gives no session.
    QCOMPARE(tag(locked, "status"), QString("1"));
    QCOMPARE(tag(locked, "msg"), QString("密码错误次数过多,请10分钟后再试"));
    QVERIFY(tag(locked, "token").isNull());
    QCOMPARE(tag(attempt("13800138000", DemoHash), "status"), QString("0")); // other accounts log in
}

// Whether an address is the bound one must not be learnt by asking for each:
// wrong addresses are limited per account as failed logins are.
void TestServiceHostile::wrongMachineAddressesAreLimitedPerAccount()
{
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--login-failures"), QStringLiteral("3")}));
    const QString bound = QStringLiteral("00E04C6A1B2C3D4E");
    // The same address is bound to both accounts, so the final check shows the count belongs to
    // demo, not to the address.
    service.admin("accounts/flags?loginname=demo&mac=" + bound);
    service.admin(QStringLiteral("accounts/flags?loginname=13800138000&mac=") + bound);
    const Login demo = login(service);
    const Login other = login(service, QStringLiteral("13800138000"));
    const auto state = [&](const Login &who, const QString &mac) {
        return tag(service.get("/api/user/information.asp?" + who.identity() + "&mac=" + mac), "mac");
    };

    QCOMPARE(state(demo, bound), QString("1"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(state(demo, QStringLiteral("00E04C6A1B2C3D%1").arg(50 + i)), QString("2"));
    QCOMPARE(state(demo, bound), QString("2")); // the right one too, until the window has passed
    const QByteArray unbind = service.get("/api/user/safebind.asp?" + demo.identity() + "&bindtype=3&binddata=" + bound);
    // While demo is locked, unbinding with the right address is expected to answer status 222.
    QCOMPARE(tag(unbind, "status"), QString("222"));
    QCOMPARE(state(other, bound), QString("1"));
}

void TestServiceHostile::smsCodesDieAfterFiveWrongTriesAndSendingIsLimited()
{
    ServiceProcess service;
    // Two sends are allowed within the window, so the third is refused.
    QVERIFY(service.start({QStringLiteral("--sms-sends"), QStringLiteral("2")}));
    const Login demo = login(service);
    const auto sendCode = [&] { return service.get("/api/user/smscheck.asp?" + demo.identity()); };
    const auto check = [&](const QString &code) {
        return service.get("/api/user/smscheck.asp?" + demo.identity() + "&vcode=" + code);
    };

    QCOMPARE(tag(sendCode(), "status"), QString("0"));
    const QString code = service.lastSmsCode();
    // The next code modulo 1000000, padded to six digits: 123456 gives 123457 and 999999 gives
    // 000000, so it is always six digits and always wrong.
    const QString wrong = QString::number((code.toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tag(check(wrong), "msg"), QString("验证码错误"));
    // After five wrong tries the code is dead, and the right code is answered as expired.
    QCOMPARE(tag(check(code), "msg"), QString("验证码已失效,请重新获取"));

    QCOMPARE(tag(sendCode(), "status"), QString("0"));
    // A fresh code still works, so sending is possible until the limit is reached.
    QCOMPARE(tag(check(service.lastSmsCode()), "status"), QString("0"));
    const QByteArray third = sendCode();
    QCOMPARE(tag(third, "status"), QString("1"));
    QCOMPARE(tag(third, "msg"), QString("验证码发送过于频繁,请10分钟后再试"));
}

QTEST_GUILESS_MAIN(TestServiceHostile)
#include "test_service_hostile.moc"

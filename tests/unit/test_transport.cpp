/*
 * Drives the blocking HttpGet and HttpPost calls against a local CannedHttpServer that answers
 * with a set status and body or misbehaves in a chosen mode, checking both what reaches the server
 * and what text comes back. Replies are decoded from GBK with NUL characters removed, and error
 * pages come back as their text. Refused, reset, cut-off and silent connections give an empty
 * string with no message box, and a reply past the deadline or over NetworkAccess::ReplyLimit also
 * gives an empty string. init puts MessageBox into scripted mode with no records, and cleanup
 * restores the 30000 transfer time-out and 120000 deadline that some tests shorten.
 */
#include "CannedHttpServer.h"

#include "net/GbkCodec.h"
#include "net/Http.h"
#include "net/NetworkAccess.h"
#include "ui/MessageBox.h"

#include <QTest>
#include <QTimer>

class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void getDecodesLongGbkReply();
    void postRemovesNulCharacters();
    void postSendsBodyByteForByte();
    void getSendsUrlAsGbkAndExtraHeaders();
    void errorPagesComeBackAsText_data();
    void errorPagesComeBackAsText();
    void failuresGiveEmptyText_data();
    void failuresGiveEmptyText();
    void eventLoopRunsDuringBlockingCall();
    void tricklingReplyEndsAtDeadline_data();
    void tricklingReplyEndsAtDeadline();
    void oversizedReplyIsAFailure_data();
    void oversizedReplyIsAFailure();
};

void TestTransport::init()
{
    MessageBox::setScripted(true);
    MessageBox::clearRecords();
}

void TestTransport::cleanup()
{
    Http::setTransferTimeout(30000);
    Http::setDeadline(120000);
}

void TestTransport::getDecodesLongGbkReply()
{
    // Far more than one read buffer, with two-byte characters across every boundary.
    const QString text = QStringLiteral("<msg>") + QStringLiteral("充值成功a").repeated(800)
        + QStringLiteral("</msg>");
    CannedHttpServer server;
    server.setResponse(200, Gbk::encode(text));

    // The whole reply is decoded at once, so a two-byte character split between reads still comes
    // back whole.
    QCOMPARE(HttpGet(server.url("/api/sys/maintenance.asp")), text);
}

void TestTransport::postRemovesNulCharacters()
{
    CannedHttpServer server;
    const QByteArray nul(1, '\0');
    // NULs are dropped wherever they fall, even inside the msg element, and the rest is decoded as
    // GBK.
    server.setResponse(200, "<status>0</status>" + nul + nul + "<msg>\xb3\xc9" + nul + "\xb9\xa6</msg>" + nul);

    // An empty header string adds no headers.
    QCOMPARE(HttpPost(server.host(), "/api/user/balance.asp", QString(), "x=1"),
             QStringLiteral("<status>0</status><msg>成功</msg>"));
}

void TestTransport::postSendsBodyByteForByte()
{
    CannedHttpServer server;
    // Spaces, & and +, a literal %D6 and Chinese text must reach the server as the body's plain
    // GBK bytes, with nothing escaped or trimmed.
    const QString body = QStringLiteral("UserId = 10086 & Token = a1b2&remark=备注 %D6&x=+");
    HttpPost(server.host(), "/api/order/list.asp?page=1",
             "Content-Type: application/x-www-form-urlencoded", body);

    QCOMPARE(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    // The blank line ends the headers; the body starts four bytes later.
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    QCOMPARE(lines.first().trimmed(), QByteArray("POST /api/order/list.asp?page=1 HTTP/1.1"));
    // Splitting on \n leaves each header's \r on its line.
    QVERIFY(lines.contains("User-Agent: TVL CLIENT\r"));
    QVERIFY(lines.contains("Content-Type: application/x-www-form-urlencoded\r"));
    QCOMPARE(request.mid(headerEnd + 4), Gbk::encode(body));
}

void TestTransport::getSendsUrlAsGbkAndExtraHeaders()
{
    CannedHttpServer server;
    // Escapes already in the URL are sent as they are, while the raw Chinese text and the space in
    // shop are percent-encoded from their GBK bytes; extra headers are one string with CRLF
    // between them.
    HttpGet(server.url("/api/user/login.asp?loginname=%2F%26%D6%D0&shop=小店 1"),
            "X-First: one\r\nX-Second: two");

    QCOMPARE(server.requests().size(), 1);
    const QList<QByteArray> lines = server.requests().first().split('\n');
    QCOMPARE(lines.first().trimmed(),
             QByteArray("GET /api/user/login.asp?loginname=%2F%26%D6%D0&shop=%D0%A1%B5%EA%201 HTTP/1.1"));
    QVERIFY(lines.contains("User-Agent: TVL CLIENT\r"));
    QVERIFY(lines.contains("X-First: one\r"));
    QVERIFY(lines.contains("X-Second: two\r"));
}

void TestTransport::errorPagesComeBackAsText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("post");
    // Every status that carries a page: the ones Qt names and the ones it lumps together.
    for (const int status : {400, 401, 404, 407, 418, 500, 503}) {
        QTest::addRow("GET %d", status) << status << false;
        QTest::addRow("POST %d", status) << status << true;
    }
}

void TestTransport::errorPagesComeBackAsText()
{
    QFETCH(int, status);
    QFETCH(bool, post);
    const QByteArray page = "<html><body>Server Error " + QByteArray::number(status) + "</body></html>";
    CannedHttpServer server;
    server.setResponse(status, page);

    const QString reply = post ? HttpPost(server.host(), "/api/order/check.asp", QString(), "a=1")
                               : HttpGet(server.url("/api/order/check.asp"));
    // The page is plain ASCII, so Latin-1 gives the expected text.
    QCOMPARE(reply, QString::fromLatin1(page));
}

void TestTransport::failuresGiveEmptyText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("post");

    const int answer = int(CannedHttpServer::Mode::Answer);
    // -1 means no server at all: the request goes to a port nothing listens on.
    const int none = -1;
    // Content-Length promises 500 bytes but far fewer arrive, so the reply is incomplete.
    const QByteArray cutOff = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<status>0</st";
    for (const bool post : {false, true}) {
        const char *verb = post ? "POST" : "GET";
        QTest::addRow("%s refused", verb) << none << QByteArray() << post;
        QTest::addRow("%s reset", verb) << int(CannedHttpServer::Mode::CloseAtOnce) << QByteArray() << post;
        QTest::addRow("%s cut off", verb) << answer << cutOff << post;
        QTest::addRow("%s never answers", verb) << int(CannedHttpServer::Mode::Silent) << QByteArray() << post;
    }
}

void TestTransport::failuresGiveEmptyText()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, response);
    QFETCH(bool, post);

    // A 300 stall time-out ends the never-answering case quickly.
    Http::setTransferTimeout(300);
    CannedHttpServer server;
    server.setResponse(response);
    QString host = QStringLiteral("127.0.0.1:%1").arg(CannedHttpServer::closedPort());
    if (mode >= 0) {
        server.setMode(CannedHttpServer::Mode(mode));
        host = server.host();
    }

    const QString reply = post ? HttpPost(host, "/api/user/balance.asp", QString(), "a=1")
                               : HttpGet("http://" + host + "/api/user/balance.asp");
    QCOMPARE(reply, QString());
    // Failures are silent: no message box is recorded.
    QVERIFY(MessageBox::records().isEmpty());
}

void TestTransport::eventLoopRunsDuringBlockingCall()
{
    CannedHttpServer outer;
    // Hold keeps the request unanswered until release() is called.
    outer.setMode(CannedHttpServer::Mode::Hold);
    outer.setResponse(200, "outer");
    CannedHttpServer inner;
    inner.setResponse(200, "inner");

    // The held request is answered only by the timer, which can fire only
    // while the blocking call keeps the event loop running. The timer makes a
    // blocking call of its own in the middle of the first one.
    QString innerReply;
    QTimer::singleShot(20, [&] {
        innerReply = HttpGet(inner.url("/api/sys/vtest.asp"));
        outer.release();
    });

    QCOMPARE(HttpGet(outer.url("/api/order/listcount.asp")), QStringLiteral("outer"));
    QCOMPARE(innerReply, QStringLiteral("inner"));
}

void TestTransport::tricklingReplyEndsAtDeadline_data()
{
    QTest::addColumn<bool>("post");
    QTest::newRow("GET") << false;
    QTest::newRow("POST") << true;
}

void TestTransport::tricklingReplyEndsAtDeadline()
{
    QFETCH(bool, post);
    // A byte every 100 ms never trips the stall time-out; only the deadline ends the call.
    Http::setTransferTimeout(1000);
    Http::setDeadline(800);
    CannedHttpServer server;
    // 42 bytes at one per 100 ms would take about 4.2 s, far past the 800 ms deadline.
    server.setResponse(200, "<status>0</status><balance>12.50</balance>");
    server.setTrickle(100);

    const QString reply = post ? HttpPost(server.host(), "/api/user/balance.asp", QString(), "a=1")
                               : HttpGet(server.url("/api/user/balance.asp"));
    QCOMPARE(reply, QString());
}

void TestTransport::oversizedReplyIsAFailure_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("delivered");

    const qint64 limit = NetworkAccess::ReplyLimit;
    // A reply exactly at the limit is delivered in full; one byte more loses all of it.
    QTest::newRow("GET at the limit") << limit << false << true;
    QTest::newRow("GET over the limit") << limit + 1 << false << false;
    QTest::newRow("POST over the limit") << limit + 1 << true << false;
}

void TestTransport::oversizedReplyIsAFailure()
{
    QFETCH(qint64, size);
    QFETCH(bool, post);
    QFETCH(bool, delivered);
    CannedHttpServer server;
    server.setResponse(200, QByteArray(size, 'a'));

    const QString reply = post ? HttpPost(server.host(), "/api/order/list.asp", QString(), "a=1")
                               : HttpGet(server.url("/api/order/list.asp"));
    // All bytes are a, so the text has one character per byte.
    QCOMPARE(reply.size(), delivered ? size : 0);
}

QTEST_MAIN(TestTransport)
#include "test_transport.moc"

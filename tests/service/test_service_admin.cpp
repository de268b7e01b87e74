/*
 * Exercises the service's test hooks through ServiceProcess: the request log, faults injected per
 * path, the update offer and its signature, state kept in a data folder, and the refusal of admin
 * calls from other machines. Each test starts its own service process and arms it through admin
 * calls. It then sends ordinary requests and reads back what the service recorded or replied,
 * using tag to pick values out of GBK replies. Signatures are checked with OpenSSL against the
 * public half of the test key the service is started with. The message checked is the one
 * UpdatePackage::signedMessage builds from a version and the file's bytes.
 */
#include "LoggedSecret.h"
#include "ServiceTestHelpers.h"

#include "update/UpdatePackage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace ServiceTest;

// The test hooks: the request log, injected faults, the update offer, and
// state kept across restarts.
class TestServiceAdmin : public QObject
{
    Q_OBJECT

private slots:
    void requestLogKeepsTheBytesAsReceived_data();
    void requestLogKeepsTheBytesAsReceived();
    void requestLogCanBeClearedAndWrittenToAFile();
    void faultsBehaveAsNamed_data();
    void faultsBehaveAsNamed();
    void faultsLastForTheirCountOnly();
    void faultCountIsBounded();
    void updateOfferIsSignedWithTheReleaseKey_data();
    void updateOfferIsSignedWithTheReleaseKey();
    void updateOfferIsSignedAtStart();
    void updateOfferCanBeChanged();
    void stateSurvivesARestartWithADataFolder();
    void adminHooksAnswerOnlyThisMachine();
};

void TestServiceAdmin::requestLogKeepsTheBytesAsReceived_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target"); // {t}: where a secret stands, logged masked
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("secret");

    // Blanks around each = and &, and keys in mixed case, must be logged as sent, not normalised.
    QTest::newRow("login form with blanks") << QByteArray("POST") << QByteArray("/api/user/information.asp")
                                            << QByteArray("UserId = 10001 & Token = {t} & MAC = 0123456789ABCDEF")
                                            << QByteArray("abc");
    QTest::newRow("refresh form") << QByteArray("POST") << QByteArray("/api/user/balance.asp")
                                  << QByteArray("UserId = 10001&token={t}") << QByteArray("abc");
    QTest::newRow("raw GBK bytes") << QByteArray("POST") << QByteArray("/api/user/phonebook.asp")
                                   << QByteArray("userid=1&token={t}&optype=2&opdata=\xd5\xc5\xc8\xfd/13912345678")
                                   << QByteArray("t");
    // Only the first question mark splits path from query; the second stays inside the query
    // value.
    QTest::newRow("query with a second question mark")
        << QByteArray("GET") << QByteArray("/api/user/gotxz.asp?userid=1&token={t}&jumplink=/umc/notice/?id=3")
        << QByteArray() << QByteArray("t");
    QTest::newRow("percent-encoded GBK") << QByteArray("GET")
                                         << QByteArray("/api/user/login.asp?loginname=%D6%D0%CE%C4&password={t}&ver=167")
                                         << QByteArray() << QByteArray("x");
}

void TestServiceAdmin::requestLogKeepsTheBytesAsReceived()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, secret);

    ServiceProcess service;
    QVERIFY(service.start());
    // The real secret is sent, while the expectation switches to its masked form, so the log is
    // checked for masking as well as for exact bytes.
    service.request(method, QString::fromLatin1(QByteArray(target).replace("{t}", secret)),
                    QByteArray(body).replace("{t}", secret));
    target.replace("{t}", loggedSecret(secret));
    body.replace("{t}", loggedSecret(secret));
    const QJsonArray log = service.requests();
    QCOMPARE(log.size(), 1); // the admin calls themselves are not recorded
    const QJsonObject entry = log.first().toObject();
    // Splits the expected target at the first '?'. In the gotxz row this gives path
    // /api/user/gotxz.asp, and a query that still contains "/umc/notice/?id=3".
    const qsizetype question = target.indexOf('?');
    QCOMPARE(entry.value("port").toInt(), int(service.port()));
    QCOMPARE(entry.value("method").toString().toLatin1(), method);
    QCOMPARE(entry.value("path").toString().toLatin1(), question < 0 ? target : target.left(question));
    QCOMPARE(entry.value("query").toString().toLatin1(), question < 0 ? QByteArray() : target.mid(question + 1));
    // The body is checked twice. Decoded from base64 it must be the exact bytes. The text field,
    // read back as Latin-1, must also equal them, so in the raw GBK row each high byte appears as
    // one character rather than being decoded as GBK.
    QCOMPARE(QByteArray::fromBase64(entry.value("body_base64").toString().toLatin1()), body);
    QCOMPARE(entry.value("body").toString().toLatin1(), body);
}

void TestServiceAdmin::requestLogCanBeClearedAndWrittenToAFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("requests.jsonl"));
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--request-log"), file}));
    service.get(QStringLiteral("/api/sys/vtest.asp"));
    service.post(QStringLiteral("/api/user/balance.asp"), "UserId = 1&token=x");
    QCOMPARE(service.requests().size(), 2);
    // Clearing empties only the in-memory log: the file keeps both lines, one JSON object per
    // line, as the checks below expect.
    service.clearRequests();
    QCOMPARE(service.requests().size(), 0);

    QFile lines(file);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = lines.readAll().trimmed().split('\n');
    QCOMPARE(written.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(written.at(0)).object().value("path").toString(), QString("/api/sys/vtest.asp"));
    // The file copy is masked the same way as the in-memory log.
    QCOMPARE(QJsonDocument::fromJson(written.at(1)).object().value("body").toString(),
             "UserId = 1&token=" + loggedSecret(QStringLiteral("x")));
}

void TestServiceAdmin::faultsBehaveAsNamed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("slow") << "kind=slow&delay_ms=300";
    QTest::newRow("drop") << "kind=drop";
    QTest::newRow("cut") << "kind=cut";
    QTest::newRow("error500") << "kind=error500";
    QTest::newRow("badgbk") << "kind=badgbk";
    QTest::newRow("huge") << "kind=huge&bytes=5000000";
}

void TestServiceAdmin::faultsBehaveAsNamed()
{
    QFETCH(QString, fault);
    ServiceProcess service;
    QVERIFY(service.start());
    const QString path = QStringLiteral("/api/sys/popwindow.asp");
    // The unfaulted reply is fetched first so that every fault can be compared with it.
    const QByteArray normal = service.get(path);
    service.admin(QStringLiteral("faults?path=%1&%2").arg(path, fault));

    QElapsedTimer timer;
    timer.start();
    const ServiceProcess::Response response = service.request("GET", path);
    // Picks the kind out of the row's query, so "kind=huge&bytes=5000000" gives "huge".
    const QString kind = QUrlQuery(fault).queryItemValue(QStringLiteral("kind"));
    if (kind == QLatin1String("slow")) {
        // The delay is 300 ms; checking for at least 250 leaves room for timer granularity.
        QVERIFY(timer.elapsed() >= 250);
        QCOMPARE(response.body, normal);
    } else if (kind == QLatin1String("drop")) {
        QCOMPARE(response.status, 0);
        QVERIFY(response.body.isEmpty());
    } else if (kind == QLatin1String("cut")) {
        QCOMPARE(response.status, 200);
        QVERIFY(!response.complete);
        // A cut reply keeps status 200 but stops at half the body: a normal body of 40 bytes would
        // arrive as its first 20, marked incomplete.
        QCOMPARE(response.body, normal.left(normal.size() / 2));
    } else if (kind == QLatin1String("error500")) {
        QCOMPARE(response.status, 500);
        QVERIFY(!response.body.contains("<status>"));
    } else if (kind == QLatin1String("badgbk")) {
        // The normal body is still present, together with bytes that do not decode as GBK, so
        // decoding yields a replacement character.
        QVERIFY(response.body.contains(normal));
        QVERIFY(Gbk::decode(response.body).contains(QChar::ReplacementCharacter));
    } else if (kind == QLatin1String("huge")) {
        QVERIFY(response.complete);
        QVERIFY(response.body.size() >= 5000000);
        QVERIFY(response.body.startsWith(normal));
    }
    // The fault is used up: the next request is answered normally.
    QCOMPARE(service.get(path), normal);
}

void TestServiceAdmin::faultsLastForTheirCountOnly()
{
    ServiceProcess service;
    QVERIFY(service.start());
    service.admin(QStringLiteral("faults?path=/api/sys/vtest.asp&kind=error500&count=2"));
    QCOMPARE(service.request("GET", QStringLiteral("/api/sys/buyurl.asp")).status, 200); // other paths are untouched
    // Fault paths match without regard to case: /API/ in capitals still uses up one of the two
    // faults.
    QCOMPARE(service.request("GET", QStringLiteral("/API/sys/vtest.asp")).status, 500);
    QCOMPARE(service.request("GET", QStringLiteral("/api/sys/vtest.asp")).status, 500);
    QCOMPARE(service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
    // All four are logged, counting the unfaulted buyurl request and both 500 replies.
    QCOMPARE(service.requests().size(), 4); // faulted requests are recorded too
}

void TestServiceAdmin::faultCountIsBounded()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const QJsonObject armed = QJsonDocument::fromJson(
        service.admin(QStringLiteral("faults?path=/api/sys/vtest.asp&kind=slow&delay_ms=1&count=999999999"))).object();
    // A huge count is clamped: the admin reply reports 100000, not the value asked for.
    QCOMPARE(armed.value(QStringLiteral("count")).toInt(), 100000);
}

// Loads the test public key from PEM and verifies the base64-decoded signature over data in one
// EVP_DigestVerify call. It returns false if the key file cannot be opened, the key cannot be
// parsed, or verification does not return 1.
static bool verifies(const QByteArray &data, const QByteArray &signatureBase64)
{
    QFile file(QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pub.pem"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = file.readAll();
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const QByteArray signature = QByteArray::fromBase64(signatureBase64);
    const bool ok = key && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                        size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

void TestServiceAdmin::updateOfferIsSignedWithTheReleaseKey_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << "good" << true << true;
    QTest::newRow("bad") << "bad" << true << false;
    // A stale offer carries a signature, but one that does not verify for the offered version and
    // these bytes.
    QTest::newRow("stale") << "stale" << true << false;
    // No key signing means no versign tag at all, which tag reports as a null string.
    QTest::newRow("none") << "none" << false << false;
}

void TestServiceAdmin::updateOfferIsSignedWithTheReleaseKey()
{
    QFETCH(QString, sign);
    QFETCH(bool, tagged);
    QFETCH(bool, valid);

    QTemporaryDir dir;
    QFile update(dir.filePath(QStringLiteral("tovalu-new")));
    QVERIFY(update.open(QIODevice::WriteOnly));
    update.write(QByteArray("\x7f" "ELF new client build") + QByteArray(3000, '\x01'));
    update.close();

    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--update-file"), update.fileName(), QStringLiteral("--update-key"),
                           QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem")}));
    service.admin(QStringLiteral("versions?verflag=1&sign=") + sign);
    const QByteArray offer = service.get(QStringLiteral("/api/sys/version.asp?verflag=1"));
    const QString url = tag(offer, "verurl");
    // The download name follows the offered version, not the name of the file the service was
    // started with.
    QVERIFY(url.endsWith(QStringLiteral("/download/tovalu-168.exe")));
    // verurl is a full address, so only the part from /download/ onward is requested from the
    // service.
    const QByteArray bytes = service.get(url.mid(url.indexOf(QLatin1String("/download/"))));
    QVERIFY(update.open(QIODevice::ReadOnly));
    QCOMPARE(bytes, update.readAll());
    // isNull separates a missing tag from one that is present but empty, because tag returns an
    // empty non-null string in the second case.
    QCOMPARE(!tag(offer, "versign").isNull(), tagged);
    // The signature covers the file as the version offered.
    const qint64 version = tag(offer, "verid").toLongLong();
    // Builds the message from the verid the offer itself reports, so a signature made for another
    // version fails here.
    QCOMPARE(verifies(UpdatePackage::signedMessage(version, bytes), tag(offer, "versign").toLatin1()), valid);
}

// Signing reads the whole file: it is done at start, not by the first version
// check under the service's lock. What the file becomes later is not signed.
void TestServiceAdmin::updateOfferIsSignedAtStart()
{
    QTemporaryDir dir;
    QFile update(dir.filePath(QStringLiteral("tovalu-new")));
    QVERIFY(update.open(QIODevice::WriteOnly));
    const QByteArray atStart = QByteArray("\x7f" "ELF first build") + QByteArray(3000, '\x01');
    update.write(atStart);
    update.close();
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--update-file"), update.fileName(), QStringLiteral("--update-key"),
                           QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem")}));

    QVERIFY(update.open(QIODevice::ReadWrite)); // the same file, other bytes
    // ReadWrite does not truncate, but the new bytes cover the whole old content and add two more
    // (15+3002 against 15+3000), so none of the signed bytes remain.
    update.write(QByteArray("\x7f" "ELF later build") + QByteArray(3002, '\x02'));
    update.close();
    const QByteArray offer = service.get(QStringLiteral("/api/sys/version.asp?verflag=0"));
    // The signature still matches the bytes read at start, not the file as it is now.
    QVERIFY(verifies(UpdatePackage::signedMessage(tag(offer, "verid").toLongLong(), atStart),
                     tag(offer, "versign").toLatin1()));
}

void TestServiceAdmin::updateOfferCanBeChanged()
{
    ServiceProcess service;
    QVERIFY(service.start());
    // verdesc is sent as percent-encoded GBK bytes and vertime uses + for its space; the reply
    // must carry both decoded.
    service.admin(QStringLiteral("versions?verflag=0&verid=170&verdesc=%D0%DE%B8%B4&vertime=2024-05-01+10:00:00"));
    const QByteArray offer = service.get(QStringLiteral("/api/sys/version.asp?verflag=0"));
    QCOMPARE(tag(offer, "verid"), QString("170"));
    QCOMPARE(tag(offer, "verdesc"), QString("修复"));
    QCOMPARE(tag(offer, "vertime"), QString("2024-05-01 10:00:00"));
    // The download name follows the new verid.
    QVERIFY(tag(offer, "verurl").endsWith(QStringLiteral("/download/tovalu-170.exe")));
    QVERIFY(tag(offer, "versign").isNull()); // no release key given
    // Changing the stable offer leaves the verflag=1 offer at 168.
    QCOMPARE(tag(service.get(QStringLiteral("/api/sys/version.asp?verflag=1")), "verid"), QString("168"));
}

void TestServiceAdmin::stateSurvivesARestartWithADataFolder()
{
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("--data"), dir.path()};
    // Declared outside the block so the login and order outlive the first service process.
    Login demo;
    QString orderid;
    {
        ServiceProcess service;
        QVERIFY(service.start(args));
        demo = login(service);
        const QByteArray reply = service.get(QStringLiteral("/api/order/submit.asp?") + demo.identity()
                                             + QStringLiteral("&orderid=202401011200009999&shoptype=1&account=13912345678"
                                                              "&amount=100&partner=0&paypass=")
                                             + DemoHash);
        orderid = tag(reply, "orderid");
        QCOMPARE(tag(reply, "balance"), QString("401.50"));
        service.post(QStringLiteral("/api/user/phonebook.asp"), (demo.identity() + "&optype=2&opdata=%D5%C5/13912345678").toLatin1());
        // The first process must exit with code 0 before a second one is started on the same
        // folder.
        QCOMPARE(service.stop(), 0);
    }
    ServiceProcess restarted;
    QVERIFY(restarted.start(args));
    // The old token is accepted by the restarted process without logging in again.
    QCOMPARE(tag(restarted.post(QStringLiteral("/api/user/balance.asp"), demo.identity().toLatin1()), "balance"),
             QString("401.50")); // the session survives too
    QCOMPARE(tag(restarted.post(QStringLiteral("/api/order/check.asp"), (demo.identity() + "&orderid=" + orderid).toLatin1()),
                 "parvalue"),
             QString("100"));
    QCOMPARE(tag(restarted.post(QStringLiteral("/api/user/phonebook.asp"), (demo.identity() + "&optype=1").toLatin1()), "msg"),
             QString("张/13912345678"));
    const QByteArray notices = restarted.get(QStringLiteral("/page/common/noticelist.asp?sysid=2&pagesize=50"));
    // Five notices after the restart means the seeding was not repeated on the existing folder.
    QCOMPARE(notices.count("<notice>"), 5); // seeded once, not again

    // Without --data a new process starts from seeded state with a balance of 500.00, so the order
    // above was kept only through the folder.
    ServiceProcess fresh;
    QVERIFY(fresh.start());
    const Login again = login(fresh);
    QCOMPARE(tag(fresh.post(QStringLiteral("/api/user/balance.asp"), again.identity().toLatin1()), "balance"), QString("500.00"));
}

void TestServiceAdmin::adminHooksAnswerOnlyThisMachine()
{
    QHostAddress outside;
    // Keeps the last non-loopback IPv4 address found, so the request reaches the service from an
    // address other than loopback.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            outside = address;
    }
    if (outside.isNull())
        QSKIP("this machine has no address besides loopback");

    // Listening and then closing frees the port so the service can bind all IPv4 interfaces on it.
    QTcpServer probe; // finds a free port for the second listener
    QVERIFY(probe.listen(QHostAddress::AnyIPv4));
    const quint16 port = probe.serverPort();
    probe.close();
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--listen"), QStringLiteral("0.0.0.0:%1").arg(port)}));

    // Returns only the status line of the reply, or an empty array when the connection fails.
    auto statusFrom = [&](const QByteArray &request) {
        QTcpSocket socket;
        socket.connectToHost(outside, port);
        if (!socket.waitForConnected(5000))
            return QByteArray();
        socket.write(request);
        QByteArray reply;
        while (socket.waitForReadyRead(5000))
            reply += socket.readAll();
        return reply.left(reply.indexOf("\r\n"));
    };
    // From an outside address the admin path is refused while an ordinary request is still
    // answered.
    QCOMPARE(statusFrom("GET /_admin/requests HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
             QByteArray("HTTP/1.1 403 Forbidden"));
    QCOMPARE(statusFrom("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
             QByteArray("HTTP/1.1 200 OK"));
    // Only the ordinary request is logged: neither the refused admin call nor this loopback read
    // is recorded.
    QCOMPARE(service.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestServiceAdmin)
#include "test_service_admin.moc"

/*
 * Tests Down, which fetches over HTTP without blocking, against a local CannedHttpServer. Each
 * case starts AsyncDown or AsyncPic, lets QTRY turn the event loop until outstandingReads() is
 * zero or a signal arrives, then checks which completion signals came and with what arguments. The
 * rows show that the request's name picks the completion: an 18-character name gives SubmitOrder
 * with the GBK-decoded reply, "Pic" gives PicReceived, "ShowPic" gives ShowPicReceived and
 * "Update" gives UpdateReceived. Other cases cover deleting Down with reads pending, deleting it
 * from its own handler, the Http transfer timeout, error statuses and NetworkAccess::ReplyLimit.
 */
#include "CannedHttpServer.h"

#include "net/Down.h"
#include "net/GbkCodec.h"
#include "net/Http.h"
#include "net/NetworkAccess.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Draws a red 4×3 image and saves it as PNG into a byte array through a QBuffer, so the picture
// rows carry bytes that really decode; completionsByName later checks the decoded size is 4×3.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 18 characters long; the "17 characters" row drops the last one to show that a name one short
// gets no SubmitOrder.
const QString kOrderNumber = QStringLiteral("201612121530420007");

} // namespace

class TestDown : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every case and puts the transfer timeout back, because stalledReadEndsAtTimeout
    // lowers it to 300 ms through a static call that would otherwise carry into later cases.
    void cleanup() { Http::setTransferTimeout(30000); }
    void completionsByName_data();
    void completionsByName();
    void deletingCancelsOutstandingReads();
    void handlerMayDeleteTheControl();
    void stalledReadEndsAtTimeout();
    void errorPageIsTheOrderReply_data();
    void errorPageIsTheOrderReply();
    void oversizedReplyIsAFailure_data();
    void oversizedReplyIsAFailure();
};

void TestDown::completionsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("submitText"); // null: SubmitOrder must not come
    QTest::addColumn<QByteArray>("updateBytes"); // null: UpdateReceived must not come
    // Whether PicReceived must come exactly once; showPicture does the same for ShowPicReceived.
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("showPicture");

    // The server sends the GBK bytes, while the expected SubmitOrder text in the first row is the
    // same markup as text, so Down must decode the reply from GBK.
    const QByteArray reply = Gbk::encode(QStringLiteral("<status>0</status><msg>提交成功</msg>"));
    const QByteArray png = pngBytes();
    // The length is given so the embedded NUL and the bytes after it are kept; the Update row
    // expects these bytes back unchanged.
    const QByteArray exe = QByteArray("MZ\x90\0\3\0", 6);
    // Non-null but empty, unlike QString(), which the submitText column reads as "no SubmitOrder":
    // an empty or unreachable order still gets SubmitOrder, with empty text.
    const QString empty = QLatin1String("");

    QTest::newRow("order reply") << kOrderNumber << true << reply
                                 << QStringLiteral("<status>0</status><msg>提交成功</msg>")
                                 << QByteArray() << false << false;
    QTest::newRow("order empty reply") << kOrderNumber << true << QByteArray() << empty
                                       << QByteArray() << false << false;
    // The order request cannot connect, yet SubmitOrder still comes once with empty text, so the
    // caller always hears back about an order.
    QTest::newRow("order unreachable") << kOrderNumber << false << QByteArray() << empty
                                       << QByteArray() << false << false;
    // A 17-character name is neither an order nor a known name, so no signal of any kind comes.
    QTest::newRow("17 characters") << kOrderNumber.left(17) << true << reply << QString()
                                   << QByteArray() << false << false;
    QTest::newRow("Pic") << "Pic" << true << png << QString() << QByteArray() << true << false;
    // A body that is not an image gives no PicReceived.
    QTest::newRow("Pic not a picture") << "Pic" << true << reply << QString() << QByteArray()
                                       << false << false;
    // ShowPic passes the raw bytes on; the last check compares them with the body sent.
    QTest::newRow("ShowPic") << "ShowPic" << true << png << QString() << QByteArray() << false
                             << true;
    QTest::newRow("ShowPic unreachable") << "ShowPic" << false << QByteArray() << QString()
                                         << QByteArray() << false << false;
    QTest::newRow("Update") << "Update" << true << exe << QString() << exe << false << false;
    // QByteArray("") is non-null, so UpdateReceived must still come once, carrying no bytes, when
    // the update cannot be fetched.
    QTest::newRow("Update unreachable") << "Update" << false << QByteArray() << QString()
                                        << QByteArray("") << false << false;
    // Names are matched case-sensitively: "update" is not "Update", so nothing is emitted.
    QTest::newRow("other name") << "update" << true << exe << QString() << QByteArray() << false
                                << false;
}

void TestDown::completionsByName()
{
    QFETCH(QString, name);
    QFETCH(bool, reachable);
    QFETCH(QByteArray, body);
    QFETCH(QString, submitText);
    QFETCH(QByteArray, updateBytes);
    QFETCH(bool, picture);
    QFETCH(bool, showPicture);

    CannedHttpServer server;
    server.setResponse(200, body);
    // Unreachable rows aim at CannedHttpServer::closedPort() on the loopback address instead of
    // the server, so the request never reaches it.
    const QString host = reachable ? server.host()
                                   : QStringLiteral("127.0.0.1:%1").arg(CannedHttpServer::closedPort());

    Down down;
    QSignalSpy submit(&down, &Down::SubmitOrder);
    QSignalSpy update(&down, &Down::UpdateReceived);
    QSignalSpy pic(&down, &Down::PicReceived);
    QSignalSpy showPic(&down, &Down::ShowPicReceived);
    // Any name containing "Pic" goes through AsyncPic with an image path; every other name goes
    // through AsyncDown with the order URL.
    if (name.contains(QLatin1String("Pic")))
        down.AsyncPic("http://" + host + "/img/level.png", name);
    else
        down.AsyncDown("http://" + host + "/api/order/submit.asp?orderid=1", name);
    // Waiting on the count of reads still open, not on a signal, lets the rows that expect no
    // signal finish as well.
    QTRY_COMPARE(down.outstandingReads(), 0);

    // A null submitText means no SubmitOrder at all; otherwise exactly one, whose two arguments
    // are the text and the name.
    QCOMPARE(submit.size(), submitText.isNull() ? 0 : 1);
    if (!submitText.isNull())
        QCOMPARE(submit.first(), QVariantList({submitText, name}));
    QCOMPARE(update.size(), updateBytes.isNull() ? 0 : 1);
    if (!updateBytes.isNull())
        QCOMPARE(update.first().first().toByteArray(), updateBytes);
    QCOMPARE(pic.size(), picture ? 1 : 0);
    if (picture)
        QCOMPARE(pic.first().first().value<QImage>().size(), QSize(4, 3));
    QCOMPARE(showPic.size(), showPicture ? 1 : 0);
    if (showPicture)
        QCOMPARE(showPic.first().first().toByteArray(), body);
}

// A Silent server takes the requests but never answers, so both reads stay open until Down is
// deleted.
void TestDown::deletingCancelsOutstandingReads()
{
    CannedHttpServer server;
    server.setMode(CannedHttpServer::Mode::Silent);
    auto *down = new Down;
    bool completed = false;
    connect(down, &Down::SubmitOrder, [&] { completed = true; });
    down->AsyncDown(server.url("/api/order/submit.asp"), kOrderNumber);
    down->AsyncDown(server.url("/api/order/mbcheck.asp"), QString(18, u'1'));
    // Waiting until the server has recorded both requests makes sure both reads are in flight
    // before the delete.
    QTRY_COMPARE(server.requests().size(), 2);

    delete down;
    // Deleting Down must close every connection it opened, and neither pending read may then
    // report SubmitOrder.
    QTRY_COMPARE(server.openConnections(), 0);
    QVERIFY(!completed);
}

void TestDown::handlerMayDeleteTheControl()
{
    // The confirmation dialog may close on the reply of its query.
    CannedHttpServer server;
    QPointer<Down> down = new Down;
    // The handler deletes Down during its own SubmitOrder emission; using down as the context
    // object ties the connection to its lifetime, and the QPointer turns null once it is gone.
    connect(down, &Down::SubmitOrder, down, [&] { delete down; });
    down->AsyncDown(server.url("/api/order/mbcheck.asp"), QString(18, u'1'));
    QTRY_VERIFY(down.isNull());
    // Runs any deferred deletions queued while the reply was handled, so they happen before the
    // test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With a 300 ms transfer timeout and a server that never answers, the read must end on its own and
// still report SubmitOrder, with null text and the order number.
void TestDown::stalledReadEndsAtTimeout()
{
    Http::setTransferTimeout(300);
    CannedHttpServer server;
    server.setMode(CannedHttpServer::Mode::Silent);
    Down down;
    QSignalSpy submit(&down, &Down::SubmitOrder);
    down.AsyncDown(server.url("/api/order/submit.asp"), kOrderNumber);

    QTRY_COMPARE(submit.size(), 1);
    QCOMPARE(submit.first(), QVariantList({QString(), kOrderNumber}));
}

void TestDown::errorPageIsTheOrderReply_data()
{
    QTest::addColumn<int>("status");
    // Client and server error statuses, each served with the same order-reply markup.
    for (const int status : {400, 404, 407, 418, 500})
        QTest::addRow("%d", status) << status;
}

// The body of an error response is handed on as the order reply, exactly as a 200 body would be.
void TestDown::errorPageIsTheOrderReply()
{
    QFETCH(int, status);
    CannedHttpServer server;
    server.setResponse(status, "<status>1</status><msg>refused</msg>");
    Down down;
    QSignalSpy submit(&down, &Down::SubmitOrder);
    down.AsyncDown(server.url("/api/order/submit.asp"), kOrderNumber);

    QTRY_COMPARE(submit.size(), 1);
    QCOMPARE(submit.first(), QVariantList({QStringLiteral("<status>1</status><msg>refused</msg>"), kOrderNumber}));
}

void TestDown::oversizedReplyIsAFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("delivered");

    // Rows: an order reply of exactly the limit is delivered; one byte over delivers nothing; an
    // "Update" one byte over is still delivered.
    const qint64 limit = NetworkAccess::ReplyLimit;
    QTest::newRow("order at the limit") << kOrderNumber << limit << true;
    QTest::newRow("order over the limit") << kOrderNumber << limit + 1 << false;
    // The update file may be larger than any service reply.
    QTest::newRow("update over the reply limit") << QStringLiteral("Update") << limit + 1 << true;
}

void TestDown::oversizedReplyIsAFailure()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, delivered);
    CannedHttpServer server;
    server.setResponse(200, QByteArray(size, 'a'));
    Down down;
    QSignalSpy submit(&down, &Down::SubmitOrder);
    QSignalSpy update(&down, &Down::UpdateReceived);
    down.AsyncDown(server.url("/api/order/submit.asp"), name);

    QTRY_COMPARE(down.outstandingReads(), 0);
    // The update's size is read from UpdateReceived and the order's from the SubmitOrder text,
    // which for the ASCII body 'a' has one character per byte; an undelivered reply still emits
    // its signal, with nothing in it, so 0 is expected.
    const qint64 received = name == QLatin1String("Update") ? update.first().first().toByteArray().size()
                                                            : submit.first().first().toString().size();
    QCOMPARE(received, delivered ? size : 0);
}

QTEST_MAIN(TestDown)
#include "test_down.moc"

#include "net/Http.h"

#include "net/GbkCodec.h"
#include "net/NetworkAccess.h"
#include "ui/NestedLoops.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

namespace {

int g_transferTimeout = 30000;
int g_deadline = 120000;

// Runs a nested event loop until the reply is complete, so the window keeps
// working meanwhile. A loop left early (the application is quitting) abandons
// the request, and so does unloading the windows: the call fails at once. The deadline counts from the start, so a server that sends a
// byte now and then cannot hold the call for ever.
QByteArray waitForBody(QNetworkReply *reply)
{
    NetworkAccess::limitSize(reply, NetworkAccess::ReplyLimit);
    const auto cleanup = qScopeGuard([reply] {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });
    const NestedLoops::Scope waiting([reply] { reply->abort(); });
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline.start(g_deadline);
        loop.exec();
    }
    if (!reply->isFinished())
        return QByteArray();
    return NetworkAccess::body(reply, NetworkAccess::ReplyLimit).value_or(QByteArray());
}

} // namespace

QString HttpGet(const QString &url, const QString &headers)
{
    QNetworkReply *reply = NetworkAccess::manager()->get(NetworkAccess::request(url, headers));
    return Gbk::decode(waitForBody(reply));
}

QString HttpPost(const QString &host, const QString &path, const QString &headers,
                 const QString &body)
{
    const QString url = QLatin1String("http://") + host + path;
    QNetworkRequest request = NetworkAccess::request(url, headers);
    // Every form the client posts is URL-encoded; say so when the caller did not.
    if (!request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = NetworkAccess::manager()->post(request, Gbk::encode(body));
    QString text = Gbk::decode(waitForBody(reply));
    text.remove(QChar(0));
    return text;
}

namespace Http {

void setTransferTimeout(int milliseconds)
{
    g_transferTimeout = milliseconds;
}

int transferTimeout()
{
    return g_transferTimeout;
}

void setDeadline(int milliseconds)
{
    g_deadline = milliseconds;
}

int deadline()
{
    return g_deadline;
}

} // namespace Http

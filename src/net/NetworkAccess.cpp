#include "net/NetworkAccess.h"

#include "net/GbkCodec.h"
#include "net/Http.h"
#include "platform/CrashReport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// The system's proxy settings, except for the local machine, which is never
// reached through a proxy (the demo and the tests run the service there).
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// Characters that cannot stand in a URL as they are: blanks, controls and
// every byte of a non-ASCII character, which travels as its GBK bytes.
QByteArray wireUrl(const QString &url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = Gbk::encode(url);
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// Errors of the exchange itself: the connection, the proxy's connection,
// the time-outs, a cancelled or cut-off transfer, a malformed answer, a
// redirect that could not be followed. Every other error Qt derives from the
// HTTP status of a complete answer.
bool isBrokenExchange(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError)
        || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::ProxyTimeoutError)
        || error == QNetworkReply::UnknownProxyError || error == QNetworkReply::ProtocolFailure;
}

} // namespace

namespace NetworkAccess {

QNetworkAccessManager *manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setProxyFactory(new SystemProxyFactory);
        shared->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return shared;
}

QNetworkRequest request(const QString &url, const QString &headers)
{
    QNetworkRequest request(QUrl::fromEncoded(wireUrl(url)));
    // A crash report names the path alone: the query carries the account's values.
    CrashReport::noteRequest(request.url().path());
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("TVL CLIENT"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(Http::transferTimeout());

    for (const QString &line : headers.split(QLatin1String("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        request.setRawHeader(Gbk::encode(line.left(colon).trimmed()),
                             Gbk::encode(line.mid(colon + 1).trimmed()));
    }
    return request;
}

void limitSize(QNetworkReply *reply, qint64 maxBytes)
{
    // Queued, so the reply is not abandoned in the middle of its own signal.
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply,
        [reply, maxBytes](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes)
                reply->abort();
        },
        Qt::QueuedConnection);
}

std::optional<QByteArray> body(QNetworkReply *reply, qint64 maxBytes)
{
    const QNetworkReply::NetworkError error = reply->error();
    // An error page (400, 404, 407, 418, 500 ...) is the server's answer.
    const bool answered = error == QNetworkReply::NoError
        || (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !isBrokenExchange(error));
    if (!answered || reply->bytesAvailable() > maxBytes)
        return std::nullopt;
    return reply->readAll();
}

} // namespace NetworkAccess

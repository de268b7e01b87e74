#include "net/Down.h"

#include "core/WebAddress.h"

#include "net/GbkCodec.h"
#include "net/NetworkAccess.h"
#include "net/UpdateDownloadBounds.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>

namespace {

bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).canRead();
}

qint64 replyLimit(const QString &name)
{
    return name == QLatin1String("Update") ? NetworkAccess::UpdateLimit : NetworkAccess::ReplyLimit;
}

} // namespace

Down::Down(QObject *parent)
    : QObject(parent)
{
}

Down::~Down()
{
    // Cancelled reads complete nothing: the window that waited is going away.
    for (auto it = m_reads.cbegin(); it != m_reads.cend(); ++it) {
        QNetworkReply *reply = it.key();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Down::AsyncDown(const QString &Url, const QString &PName)
{
    start(Url, PName);
}

// The name, not the method, decides how the reply is delivered: "ShowPic"
// hands over its raw bytes so that the window can animate a GIF.
void Down::AsyncPic(const QString &Url, const QString &PName)
{
    // A picture named by the service is fetched from the web only, never
    // read from the agent's disk (file:) or the client's own resources: any
    // other address shows nothing, as a picture that fails to download.
    if (!isWebAddress(Url))
        return;
    start(Url, PName);
}

void Down::start(const QString &url, const QString &name)
{
    // The reply stays with the network manager, so a handler may delete this
    // control while the reply is still signalling.
    QNetworkReply *reply = NetworkAccess::manager()->get(NetworkAccess::request(url, QString()));
    NetworkAccess::limitSize(reply, replyLimit(name));
    m_reads.insert(reply, name);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { complete(reply); });
    connect(reply, &QObject::destroyed, this, [this, reply] { m_reads.remove(reply); });
    if (name == QLatin1String("Update")) {
        UpdateDownloadBounds::watch(reply);
        connect(reply, &QNetworkReply::downloadProgress, this, &Down::UpdateProgress);
    }
}

void Down::complete(QNetworkReply *reply)
{
    const QString name = m_reads.take(reply);
    const std::optional<QByteArray> body = NetworkAccess::body(reply, replyLimit(name));
    reply->deleteLater();

    // Each branch emits last: a handler may delete this control.
    if (name.size() == 18) {
        emit SubmitOrder(Gbk::decode(body.value_or(QByteArray())), name);
    } else if (name == QLatin1String("Update")) {
        emit UpdateReceived(body.value_or(QByteArray()));
    } else if (name == QLatin1String("Pic")) {
        const QImage image = body ? QImage::fromData(*body) : QImage();
        if (!image.isNull())
            emit PicReceived(image);
    } else if (name == QLatin1String("ShowPic")) {
        if (body && isPicture(*body))
            emit ShowPicReceived(*body);
    }
}

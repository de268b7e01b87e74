#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QNetworkReply;

// Asynchronous download control. What happens when a read completes depends
// on its request name: "Update" delivers the bytes of a new executable, "Pic"
// the account's avatar, "ShowPic" a picture for the control's own image area,
// and a name of exactly 18 characters (a client order number, or a query's
// key) raises SubmitOrder with the reply text.
//
// A read that fails (no connection, reset, time-out, a reply over 16 MiB, or
// over 256 MiB for "Update", an "Update" too slow or too long: see
// UpdateDownloadBounds) still completes an
// 18-character request, with an empty text, so that no order or query waits
// for ever, and an "Update" request, with no bytes, so that the installer can
// report it; the picture requests then show nothing. Deleting the control
// cancels its outstanding reads without completing them.
class Down : public QObject
{
    Q_OBJECT

public:
    explicit Down(QObject *parent = nullptr);
    ~Down() override;

    void AsyncDown(const QString &Url, const QString &PName);
    void AsyncPic(const QString &Url, const QString &PName);

    // Reads started and not yet completed.
    int outstandingReads() const { return int(m_reads.size()); }

signals:
    void SubmitOrder(const QString &httpRet, const QString &Sign);
    // Emitted with empty bytes when the download failed, so the installer can say so.
    void UpdateReceived(const QByteArray &bytes);
    // How much of the "Update" download has come; total -1 while unknown.
    void UpdateProgress(qint64 received, qint64 total);
    void PicReceived(const QImage &image);
    void ShowPicReceived(const QByteArray &bytes);

private:
    void start(const QString &url, const QString &name);
    void complete(QNetworkReply *reply);

    QHash<QNetworkReply *, QString> m_reads;
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QNetworkReply;

// Asynchronous download control. What happens when a read completes depends
// on its request name: "Update" delivers the bytes of a new executable, "Pic"
// the account's avatar, "ShowPic" a picture for the control's own image area,
// and a name of exactly 18 characters (a client order number, or a query's
// key) raises SubmitOrder with the reply text.
class Down : public QObject
{
    Q_OBJECT

public:
    explicit Down(QObject *parent = nullptr);
    ~Down() override;

    void AsyncDown(const QString &Url, const QString &PName);
    void AsyncPic(const QString &Url, const QString &PName);

signals:
    void SubmitOrder(const QString &httpRet, const QString &Sign);
    // Emitted with empty bytes when the download failed, so the installer can say so.
    void UpdateReceived(const QByteArray &bytes);
    void PicReceived(const QImage &image);
    void ShowPicReceived(const QByteArray &bytes);
};

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// What the blocking calls and the download control share: one network
// manager for the whole client and the way a request is built and its reply read.
namespace NetworkAccess {

// Created on first use and owned by the application object.
QNetworkAccessManager *manager();

// A request for url (client text, sent as its GBK bytes) that always goes to
// the server, is never cached, carries the client's user agent, the extra
// header lines "Name: value" separated by CR LF, and the transfer time-out.
QNetworkRequest request(const QString &url, const QString &headers);

// The reply's body whenever the server answered, whatever its HTTP status;
// nothing when the exchange failed (no connection, reset, time-out, cancelled).
std::optional<QByteArray> body(QNetworkReply *reply);

} // namespace NetworkAccess

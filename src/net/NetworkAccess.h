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

// The most a reply may hold: service replies and pictures, and the update
// file. A larger reply is abandoned as a failed exchange.
constexpr qint64 ReplyLimit = 16 * 1024 * 1024;
constexpr qint64 UpdateLimit = 256 * 1024 * 1024;

// Abandons reply as soon as it announces or delivers more than maxBytes.
void limitSize(QNetworkReply *reply, qint64 maxBytes);

// The reply's body whenever the server answered, whatever its HTTP status;
// nothing when the exchange failed (no connection, reset, time-out,
// cancelled, cut off, more than maxBytes).
std::optional<QByteArray> body(QNetworkReply *reply, qint64 maxBytes);

} // namespace NetworkAccess

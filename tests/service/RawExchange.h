#pragma once

#include "ServiceProcess.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

// Requests written byte for byte to the service, for the tests of what a
// hostile client may send.
namespace RawExchange {

// What a raw exchange gave: the bytes that came back, and whether the
// service closed the connection within the time given.
struct Exchange
{
    QByteArray reply;
    bool closed = false;
    int status() const { return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0; }
};

inline std::unique_ptr<QTcpSocket> connectTo(ServiceProcess &service)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), service.port());
    socket->waitForConnected(5000);
    return socket;
}

// Reads until the service closes the connection or waitMs have passed.
inline void readUntilClosed(QTcpSocket &socket, Exchange &exchange, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < waitMs) {
        socket.waitForReadyRead(50);
        exchange.reply += socket.readAll();
    }
    exchange.reply += socket.readAll();
    exchange.closed = socket.state() != QAbstractSocket::ConnectedState;
}

// Sends the bytes in pieces (stopping when the service closes) and reads what comes back.
inline Exchange send(ServiceProcess &service, const QByteArray &bytes, int waitMs = 5000)
{
    Exchange exchange;
    auto socket = connectTo(service);
    for (qsizetype at = 0; at < bytes.size() && socket->state() == QAbstractSocket::ConnectedState; at += 64 * 1024) {
        socket->write(bytes.mid(at, 64 * 1024));
        socket->waitForBytesWritten(1000);
        exchange.reply += socket->readAll();
    }
    readUntilClosed(*socket, exchange, waitMs);
    return exchange;
}

} // namespace RawExchange

#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

// A loopback HTTP server running on the test's own event loop. It records
// every complete request and answers it with the bytes served for its path,
// else the canned bytes; or holds the answer until released, or never answers.
// An answer may trickle: one byte at a time, a pause between bytes.
class CannedHttpServer
{
public:
    enum class Mode { Answer, Hold, Silent, CloseAtOnce };

    CannedHttpServer()
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    ~CannedHttpServer()
    {
        // The sockets' handlers use this object: silence them before they go.
        for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
            socket->disconnect();
        m_server.reset();
    }

    static QByteArray response(int status, const QByteArray &body,
                               const QByteArray &contentType = "text/html")
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }

    // A port on which nothing listens.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort()); }
    QString url(const QString &path) const { return QLatin1String("http://") + host() + path; }

    void setMode(Mode mode) { m_mode = mode; }
    // Answers one byte every intervalMs milliseconds (0: all at once).
    void setTrickle(int intervalMs) { m_trickleMs = intervalMs; }
    void setResponse(const QByteArray &raw) { m_response = raw; }
    void setResponse(int status, const QByteArray &body) { m_response = response(status, body); }
    // The answer for one path, whatever its query.
    void serve(const QString &path, const QByteArray &body, int status = 200)
    {
        m_routes.insert(path, response(status, body));
    }

    // Sends the canned answer to every request held so far.
    void release()
    {
        for (const auto &[socket, path] : std::exchange(m_held, {}))
            if (socket)
                answer(socket, path);
    }

    QList<QByteArray> requests() const { return m_requests; }
    // The target (path and query) of every request, in order.
    QStringList targets() const
    {
        QStringList targets;
        for (const QByteArray &request : m_requests)
            targets.append(QString::fromLatin1(request.split(' ').value(1)));
        return targets;
    }
    int openConnections() const
    {
        return int(m_server->findChildren<QTcpSocket *>().size());
    }

private:
    void accept(QTcpSocket *socket)
    {
        if (m_mode == Mode::CloseAtOnce) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setParent(m_server.get());
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_partial.remove(socket);
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_partial[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        m_requests.append(m_partial.take(socket));
        const QString path = targets().constLast().section(QLatin1Char('?'), 0, 0);
        if (m_mode == Mode::Answer)
            answer(socket, path);
        else if (m_mode == Mode::Hold)
            m_held.append({socket, path});
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        const QByteArray bytes = m_routes.value(path, m_response);
        if (m_trickleMs <= 0) {
            socket->write(bytes);
            socket->disconnectFromHost();
            return;
        }
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes, sent = qsizetype(0)]() mutable {
            if (sent < bytes.size())
                socket->write(bytes.mid(sent++, 1));
            else
                socket->disconnectFromHost();
        });
        timer->start(m_trickleMs);
    }

    std::unique_ptr<QTcpServer> m_server = std::make_unique<QTcpServer>();
    Mode m_mode = Mode::Answer;
    int m_trickleMs = 0;
    QByteArray m_response = response(200, "ok");
    QHash<QString, QByteArray> m_routes;
    QHash<QTcpSocket *, QByteArray> m_partial;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_held;
    QList<QByteArray> m_requests;
};

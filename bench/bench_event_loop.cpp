// While the client waits on the network its event loop keeps turning: no
// stall may last more than 100 ms. A blocking call (HttpGet, HttpPost) waits
// on a loopback server that sends a 2,000-order list over a slow line, while a
// 1 ms timer records the longest time between two turns of the loop.
#include "OrderListReply.h"
#include "StallMeter.h"

#include "net/Http.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kPieces = 10;
constexpr int kPieceGapMs = 30;

// A loopback HTTP server that answers every request over a slow line: once
// the request is in, the reply leaves in kPieces pieces, kPieceGapMs apart.
// It shares the client's thread, so its own work counts against the figure.
class SlowServer
{
public:
    explicit SlowServer(const QByteArray &body)
        : m_reply("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, request = QByteArray()]() mutable {
                             request += socket->readAll();
                             if (isComplete(request))
                                 dribble(socket);
                         });
    }

    // The headers and as much body as they announce.
    static bool isComplete(const QByteArray &request)
    {
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        qsizetype length = 0;
        for (const QByteArray &line : request.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        return request.size() >= headerEnd + 4 + length;
    }

    void dribble(QTcpSocket *socket)
    {
        auto *line = new QTimer(socket);
        const qsizetype piece = (m_reply.size() + kPieces - 1) / kPieces;
        QObject::connect(line, &QTimer::timeout, socket, [this, socket, line, piece, sent = qsizetype(0)]() mutable {
            socket->write(m_reply.mid(sent, piece));
            sent += piece;
            if (sent >= m_reply.size()) {
                line->stop();
                socket->disconnectFromHost();
            }
        });
        line->start(kPieceGapMs);
    }

    QTcpServer m_server;
    const QByteArray m_reply;
};

// call(host) makes one blocking request to the slow server and returns the reply.
template <typename Call>
void measureWait(benchmark::State &state, Call call)
{
    const QString body = orderListReply(2000);
    SlowServer server(body.toLatin1());
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        const QString reply = call(server.host());
        longest = std::max(longest, meter.stop());
        if (reply != body) {
            state.SkipWithError("the reply did not arrive whole");
            return;
        }
    }
    state.counters["max_stall_ms"] = longest;
    state.counters["reply_KB"] = double(body.size()) / 1024;
}

void BM_WaitForGet(benchmark::State &state)
{
    measureWait(state, [](const QString &host) {
        return HttpGet(QLatin1String("http://") + host + QLatin1String("/orders?page=1"));
    });
}

void BM_WaitForPost(benchmark::State &state)
{
    measureWait(state, [](const QString &host) {
        return HttpPost(host, QStringLiteral("/orders"), QString(),
                        QStringLiteral("account=13800000000&parvalue=50"));
    });
}

} // namespace

BENCHMARK(BM_WaitForGet)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitForPost)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

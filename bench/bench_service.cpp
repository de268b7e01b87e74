// Requests per second that tovalu-service answers: login-free catalogue calls
// and the order poll, over kept-alive connections (as the client's network
// manager holds them) and over a new connection per request (as a one-shot
// HTTP/1.0 POST does), with one and with four clients at once; the order poll
// of 50 clients alone and while 100 slow clients trickle header lines; the
// service's peak memory through hostile inputs; and the order poll's median
// time and the peak memory while compressed bodies, bodies of many parameters,
// downloads that are never read, heads ended by bare line feeds (trickled, or
// followed by a body the service did not frame) or guesses of an account's
// secrets keep coming.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The service built beside this program, started once for all benchmarks.
class Service
{
public:
    static Service &instance()
    {
        static Service service;
        return service;
    }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    const std::string &identity() const { return m_identity; }
    const std::string &orderid() const { return m_orderid; }
    bool ok() const { return m_port != 0 && !m_identity.empty(); }

private:
    Service();
    ~Service()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    QProcess m_process;
    int m_port = 0;
    std::string m_identity;
    std::string m_orderid = "202401011200000001";
};

// One HTTP/1.1 connection; a request is sent whole and its reply read by Content-Length.
class Connection
{
public:
    // A small receive buffer, so that a reply that is not read soon stops the sender.
    void shrinkReceiving()
    {
        const int bytes = 4096;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

    bool sendAll(const std::string &bytes)
    {
        return m_fd >= 0 && send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    explicit Connection(int port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    // The reply body; empty when the exchange failed.
    std::string exchange(const std::string &request)
    {
        if (m_fd < 0 || send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return {};
        std::string data;
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!receive(data))
                return {};
        }
        const size_t lengthAt = data.find("Content-Length: ");
        if (lengthAt == std::string::npos || lengthAt > headerEnd)
            return {};
        const size_t length = std::stoul(data.substr(lengthAt + 16));
        while (data.size() < headerEnd + 4 + length) {
            if (!receive(data))
                return {};
        }
        return data.substr(headerEnd + 4, length);
    }

private:
    bool receive(std::string &data)
    {
        char chunk[16384];
        const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        data.append(chunk, size_t(n));
        return true;
    }

    int m_fd = -1;
};

std::string get(const std::string &target, bool keepAlive)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: TVL CLIENT\r\n"
           + (keepAlive ? "" : "Connection: close\r\n") + "\r\n";
}

std::string post(const std::string &path, const std::string &body, bool keepAlive)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: TVL CLIENT\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n" + (keepAlive ? "" : "Connection: close\r\n") + "\r\n" + body;
}

Service::Service()
{
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The client built beside it is the update file, as under make run.
    m_process.start(QString::fromStdString((folder / "tovalu-service").string()),
                    {"--listen", "127.0.0.1:0", "--settle-ms", "3600000", "--update-file",
                     QString::fromStdString((folder / "tovalu").string())});
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
        return;
    const QByteArray line = m_process.readLine().trimmed();
    m_port = line.mid(line.lastIndexOf(':') + 1).toInt();

    Connection connection(m_port);
    const std::string login = connection.exchange(
        get("/api/user/login.asp?loginname=demo&password=49ba59abbe56e057&ver=167", true));
    const auto value = [&](const char *name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("<%1>([^<]*)</").arg(QLatin1String(name))).match(QString::fromStdString(login));
        return match.captured(1).toStdString();
    };
    m_identity = "userid=" + value("userid") + "&token=" + value("token");
    // One pending order for the poll to ask about.
    connection.exchange(get("/api/order/submit.asp?" + m_identity + "&orderid=" + m_orderid
                                + "&shoptype=1&account=13912345678&amount=50&partner=0&paypass=49ba59abbe56e057",
                            true));
}

// Runs the exchange of makeRequest() on a kept-alive connection or a new one each time.
template<typename MakeRequest>
void serve(benchmark::State &state, MakeRequest makeRequest, const char *expected)
{
    Service &service = Service::instance();
    if (!service.ok()) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    const bool keepAlive = state.range(0) == 1;
    const std::string request = makeRequest(service, keepAlive);
    std::unique_ptr<Connection> connection;
    for (auto _ : state) {
        if (!keepAlive || !connection)
            connection = std::make_unique<Connection>(service.port());
        std::string reply = connection->exchange(request);
        if (reply.empty() && keepAlive) { // the server ended the kept-alive connection
            connection = std::make_unique<Connection>(service.port());
            reply = connection->exchange(request);
        }
        if (reply.find(expected) == std::string::npos) {
            state.SkipWithError("unexpected reply");
            break;
        }
        if (!keepAlive)
            connection.reset();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServerTest(benchmark::State &state)
{
    serve(state, [](Service &, bool keepAlive) { return get("/api/sys/vtest.asp", keepAlive); }, "ok");
}

void BM_NumberDetail(benchmark::State &state)
{
    serve(state, [](Service &, bool keepAlive) {
        return get("/api/item/mbdetail.asp?userid=&token=&mobile=13912345678&partner=0", keepAlive);
    }, "<inprice>");
}

void BM_GameList(benchmark::State &state)
{
    serve(state, [](Service &, bool keepAlive) { return get("/api/item/hotlist.asp?shoptype=3", keepAlive); }, "<shopid>");
}

void BM_ProductDetail(benchmark::State &state)
{
    serve(state, [](Service &, bool keepAlive) {
        return get("/api/item/gamedetail.asp?userid=&token=&shopid=303", keepAlive);
    }, "<rightvalue>");
}


// The poll's own form: "UserId = 1&token=...".
std::string pollRequest(Service &service, bool keepAlive)
{
    std::string body = service.identity();
    body.replace(0, 7, "UserId = ");
    return post("/api/order/check.asp", body + "&orderid=" + service.orderid() + "&tranid=", keepAlive);
}

void BM_OrderPoll(benchmark::State &state)
{
    serve(state, pollRequest, "<ostatus>");
}

// 100 connections that each send a request line and then one header line
// every half second, reconnecting whenever the service ends them. Runs from
// its first use to the end of the program.
class SlowClients
{
public:
    static void start(int port)
    {
        static std::once_flag once;
        std::call_once(once, [port] { static SlowClients clients(port); });
    }

private:
    explicit SlowClients(int port)
        : m_thread([this, port] { run(port); })
    {
    }
    ~SlowClients()
    {
        m_stop = true;
        m_thread.join();
    }

    void run(int port)
    {
        std::vector<std::unique_ptr<Connection>> slow(100);
        for (int round = 0; !m_stop; ++round) {
            for (auto &connection : slow) {
                const std::string line = "X-Slow-" + std::to_string(round) + ": 1\r\n";
                if (!connection || !connection->sendAll(line)) {
                    connection = std::make_unique<Connection>(port);
                    connection->sendAll("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
                }
            }
            for (int i = 0; i < 5 && !m_stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_OrderPollOf50(benchmark::State &state)
{
    Service &service = Service::instance();
    if (!service.ok()) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    if (state.range(0) == 1)
        SlowClients::start(service.port());
    const std::string request = pollRequest(service, true);
    auto connection = std::make_unique<Connection>(service.port());
    for (auto _ : state) {
        std::string reply = connection->exchange(request);
        if (reply.empty()) { // the server ended the kept-alive connection
            connection = std::make_unique<Connection>(service.port());
            reply = connection->exchange(request);
        }
        if (reply.find("<ostatus>") == std::string::npos) {
            state.SkipWithError("unexpected reply");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The service's peak resident memory (VmHWM) from now on.
void resetPeakMemory(const Service &service)
{
    std::ofstream("/proc/" + std::to_string(service.pid()) + "/clear_refs") << "5";
}

// A figure of /proc/PID/status in MiB: "VmHWM" (the peak) or "VmRSS" (now).
double memoryMiB(const Service &service, const std::string &figure)
{
    std::ifstream status("/proc/" + std::to_string(service.pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(figure + ':', 0) == 0)
            return std::stod(line.substr(figure.size() + 1)) / 1024.0;
    }
    return 0;
}

// Peak resident memory of the service (VmHWM) while it is sent a 64 MiB
// request line, 300 idle connections, 100 POSTs of 1 MiB, and 1000
// overlapping ranges.
void BM_PeakMemoryUnderHostileInput(benchmark::State &state)
{
    Service &service = Service::instance();
    if (!service.ok()) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    resetPeakMemory(service);
    for (auto _ : state) {
        {
            Connection endless(service.port());
            const std::string block(1 << 20, 'a');
            endless.sendAll("GET /");
            for (int i = 0; i < 64 && endless.sendAll(block); ++i) {
            }
        }
        std::vector<std::unique_ptr<Connection>> idle;
        for (int i = 0; i < 300; ++i)
            idle.push_back(std::make_unique<Connection>(service.port()));
        const std::string body((1 << 20) - 16, 'b');
        for (int i = 0; i < 100; ++i)
            Connection(service.port()).exchange("POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                "Content-Type: application/octet-stream\r\nContent-Length: "
                                                + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        std::string ranges = "Range: bytes=0-";
        for (int i = 0; i < 1000; ++i)
            ranges += ",0-";
        Connection(service.port()).exchange("GET /download/tovalu-167.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ranges
                                            + "\r\nConnection: close\r\n\r\n");
    }
    state.counters["peak_MiB"] = memoryMiB(service, "VmHWM");
}

enum Attack { CompressedBodies, ManyParameters, UnreadDownloads, BareLineFeedTrickle, BareLineFeedBodies, Guessing };

// The session of the account whose secrets are guessed: 13800138000, bound to the demo key.
std::string guessedSession(int port)
{
    const std::string login = Connection(port).exchange(
        get("/api/user/login.asp?loginname=13800138000&password=49ba59abbe56e057&ver=167", true));
    const auto value = [&](const char *name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("<%1>([^<]*)</").arg(QLatin1String(name))).match(QString::fromStdString(login));
        return match.captured(1).toStdString();
    };
    return "userid=" + value("userid") + "&token=" + value("token");
}

// Senders of one kind of hostile request, each on connections of its own,
// from construction to destruction, and for a minute at most.
class Attackers
{
public:
    Attackers(Attack attack, int port)
        : m_request(attack == CompressedBodies ? compressed() : attack == ManyParameters ? manyParameters() : "")
        , m_session(attack == Guessing ? guessedSession(port) : "")
        , m_end(std::chrono::steady_clock::now() + std::chrono::minutes(1))
    {
        for (int i = 0; i < 8; ++i)
            m_threads.emplace_back([this, attack, port, i] { run(attack, port, i); });
    }
    ~Attackers()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    bool going() const { return !m_stop && std::chrono::steady_clock::now() < m_end; }

    void run(Attack attack, int port, int thread)
    {
        if (attack == UnreadDownloads)
            return leaveUnread(port);
        if (attack == BareLineFeedTrickle)
            return trickle(port);
        if (attack == BareLineFeedBodies)
            return unframedBodies(port);
        if (attack == Guessing)
            return guess(port, thread % 3);
        while (going())
            Connection(port).exchange(m_request);
    }

    // Heads that a bare line feed ends for one reader and not for another,
    // then a byte every 100 ms: four connections per thread, renewed when ended.
    void trickle(int port)
    {
        std::vector<std::unique_ptr<Connection>> slow(4);
        while (going()) {
            for (auto &connection : slow) {
                if (!connection || !connection->sendAll("X")) {
                    connection = std::make_unique<Connection>(port);
                    connection->sendAll("GET /api/sys/vtest.asp HTTP/1.1\r\nHost: x\n\n");
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // A Content-Length after a bare line feed, then up to 16 MiB of body as fast as taken.
    void unframedBodies(int port)
    {
        const std::string block(64 * 1024, 'a');
        while (going()) {
            Connection connection(port);
            connection.sendAll("POST /api/user/balance.asp HTTP/1.1\r\nHost: x\n\nContent-Length: 268435456\r\n\r\n");
            for (int i = 0; i < 256 && going() && connection.sendAll(block); ++i) {
            }
        }
    }

    // Wrong transaction passwords (0), login passwords on the password change
    // page (1) or key ids (2), as fast as answered, on a kept-alive connection.
    void guess(int port, int secret)
    {
        const std::string cookie = "Cookie: tvlsid=" + m_session.substr(m_session.find("&token=") + 7) + "\r\n";
        auto connection = std::make_unique<Connection>(port);
        for (int n = 0; going(); ++n) {
            const std::string number = std::to_string(100000 + n);
            std::string request;
            if (secret == 0)
                request = get("/api/order/submit.asp?" + m_session + "&orderid=G" + number
                                  + "&shoptype=1&account=13912345678&amount=50&partner=0&paypass=" + number + "0000000000",
                              true);
            else if (secret == 1)
                request = post("/umc/security/", "kind=login&old=" + number + "&new=abcdef", true)
                              .insert(std::string("POST /umc/security/ HTTP/1.1\r\n").size(), cookie);
            else
                request = get("/api/user/safebind.asp?" + m_session + "&bindtype=2&binddata=TOVALU-DEMO-KEY-0000000000"
                                  + number,
                              true);
            if (connection->exchange(request).empty())
                connection = std::make_unique<Connection>(port);
        }
    }

    // 64 KiB that inflate to 64 MiB, as gzip.
    static std::string compressed()
    {
        const QByteArray deflated = qCompress(QByteArray(64 << 20, 'k'), 9).mid(4);
        return "POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Encoding: gzip\r\n"
               "Content-Length: " + std::to_string(deflated.size()) + "\r\nConnection: close\r\n\r\n"
               + deflated.toStdString();
    }

    // Just under 1 MiB of empty parameters, as text (the library leaves such a form alone).
    static std::string manyParameters()
    {
        std::string body;
        for (int i = 0; body.size() < (1 << 20) - 16; ++i)
            body += "k" + std::to_string(i) + "=&";
        body.resize((1 << 20) - 16);
        return "POST /api/user/balance.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Asks for the update file and never reads it: four new downloads a
    // second per thread, each left open for five seconds.
    void leaveUnread(int port)
    {
        std::deque<std::unique_ptr<Connection>> open;
        while (going()) {
            auto connection = std::make_unique<Connection>(port);
            connection->shrinkReceiving();
            connection->sendAll("GET /download/tovalu-167.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            open.push_back(std::move(connection));
            if (open.size() > 20)
                open.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    const std::string m_request;
    const std::string m_session;
    const std::chrono::steady_clock::time_point m_end;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The order poll of one kept-alive client while eight attackers send one kind
// of hostile request: its median time, and the service's memory before and its
// peak during the attack.
void BM_OrderPollUnderAttack(benchmark::State &state)
{
    Service &service = Service::instance();
    if (!service.ok()) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    resetPeakMemory(service);
    state.counters["before_MiB"] = memoryMiB(service, "VmRSS");
    Attackers attackers(Attack(state.range(0)), service.port());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string request = pollRequest(service, true);
    auto connection = std::make_unique<Connection>(service.port());
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string reply = connection->exchange(request);
        if (reply.empty()) { // the server ended the kept-alive connection
            connection = std::make_unique<Connection>(service.port());
            reply = connection->exchange(request);
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (reply.find("<ostatus>") == std::string::npos) {
            state.SkipWithError("unexpected reply");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["peak_MiB"] = memoryMiB(service, "VmHWM");
}

// Argument 1: kept-alive connection; 0: a new connection per request.
#define SERVICE_BENCHMARK(name) \
    BENCHMARK(name)->ArgName("keepalive")->Arg(1)->Arg(0)->Threads(1)->Threads(4)->UseRealTime()

SERVICE_BENCHMARK(BM_ServerTest);
SERVICE_BENCHMARK(BM_NumberDetail);
SERVICE_BENCHMARK(BM_GameList);
SERVICE_BENCHMARK(BM_ProductDetail);
SERVICE_BENCHMARK(BM_OrderPoll);
// Kept-alive clients; argument 1: while 100 slow clients trickle headers (they stay on from then).
BENCHMARK(BM_OrderPollOf50)->ArgName("slow")->Arg(0)->Arg(1)->Threads(50)->UseRealTime();
BENCHMARK(BM_PeakMemoryUnderHostileInput)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 0: compressed bodies; 1: bodies of many parameters; 2: downloads that are never read;
// 3: heads ended by bare line feeds, trickled; 4: the same followed by bodies; 5: guessed secrets.
BENCHMARK(BM_OrderPollUnderAttack)->ArgName("attack")->Arg(CompressedBodies)->Arg(ManyParameters)->Arg(UnreadDownloads)
    ->Arg(BareLineFeedTrickle)->Arg(BareLineFeedBodies)->Arg(Guessing)
    ->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

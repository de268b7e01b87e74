#include "HttpServer.h"

#include <chrono>
#include <thread>

#include <fcntl.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local int servedSocket = -1;

void numericAddress(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port)
{
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool waitFor(int sock, short events, int timeoutMs)
{
    pollfd fd{sock, events, 0};
    int result;
    do {
        result = poll(&fd, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// How long a reply may take to be read: each piece within writeTimeoutMs,
// the whole within graceMs plus a second per bytesPerSecond of it.
struct ReplyPace
{
    int writeTimeoutMs;
    int graceMs;
    size_t bytesPerSecond;
};

// The name a Range header travels under through the library, which would
// refuse one it cannot parse; the request gets it back before the handlers.
constexpr char HiddenRange[] = "Tovalu-Range";

// One request of a connection, read whole by the gate; the library reads
// these bytes and no more. Its request line is made acceptable to the
// library's parser: every "?" after the first in the target is written "%3F";
// the target as received is kept for the handlers.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(int sock, std::string bytes, size_t requestBytes, const ReplyPace &pace)
        : m_sock(sock)
        , m_pace(pace)
        , m_buffer(std::move(bytes))
        , m_end(requestBytes)
    {
        rewriteTarget();
        hideRanges();
    }

    // What arrived after this request: the beginning of the next one.
    std::string rest() const { return m_buffer.substr(m_end); }
    // Whether the library has read the whole request.
    bool consumed() const { return m_offset == m_end; }

    const std::string &rawTarget() const { return m_rawTarget; }

    bool is_readable() const override { return m_offset < m_end; }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_pace.writeTimeoutMs); }

    // Beyond the request the gate framed there is nothing to read: a reader
    // that expects more fails at once instead of waiting on the socket.
    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset >= m_end)
            return -1;
        const size_t n = std::min(size, m_end - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        const int64_t now = nowMs();
        if (m_writeStart == 0)
            m_writeStart = now;
        const int64_t deadline =
            m_writeStart + m_pace.graceMs + int64_t(m_written * 1000 / std::max<size_t>(1, m_pace.bytesPerSecond));
        if (now > deadline || !waitFor(m_sock, POLLOUT, int(std::min<int64_t>(m_pace.writeTimeoutMs, deadline - now))))
            return -1;
        ssize_t n;
        do {
            n = send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            m_written += size_t(n);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            numericAddress(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            numericAddress(address, length, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    // Replaces length bytes at at, keeping the request's end in step.
    void replace(size_t at, size_t length, const std::string &with)
    {
        m_buffer.replace(at, length, with);
        m_end = m_end + with.size() - length;
    }

    void rewriteTarget()
    {
        const size_t end = m_buffer.find('\n');
        if (end == std::string::npos || end >= m_end)
            return;
        std::string line = m_buffer.substr(0, end);
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        if (first == std::string::npos || last <= first)
            return;
        m_rawTarget = line.substr(first + 1, last - first - 1);
        const size_t question = m_rawTarget.find('?');
        if (question == std::string::npos || m_rawTarget.find('?', question + 1) == std::string::npos)
            return;
        std::string target = m_rawTarget.substr(0, question + 1);
        for (size_t i = question + 1; i < m_rawTarget.size(); ++i)
            target += m_rawTarget[i] == '?' ? std::string("%3F") : std::string(1, m_rawTarget[i]);
        replace(first + 1, last - first - 1, target);
    }

    // The gate has framed the header block: lines ending in "\r\n", up to a blank one.
    void hideRanges()
    {
        size_t line = m_buffer.find("\r\n");
        const size_t blank = m_buffer.find("\r\n\r\n");
        if (blank == std::string::npos || blank >= m_end)
            return;
        size_t headEnd = blank + 2;
        for (line += 2; line < headEnd; line = m_buffer.find("\r\n", line) + 2) {
            if (strncasecmp(m_buffer.data() + line, "Range:", 6) == 0) {
                replace(line, 5, HiddenRange);
                headEnd += std::strlen(HiddenRange) - 5;
            }
        }
    }

    int m_sock;
    ReplyPace m_pace;
    int64_t m_writeStart = 0; // when the reply began to leave
    size_t m_written = 0;
    std::string m_buffer;
    size_t m_end;        // of the request in m_buffer
    size_t m_offset = 0; // read by the library
    std::string m_rawTarget;
};

} // namespace

int HttpServer::currentSocket()
{
    return servedSocket;
}

HttpServer::HttpServer(const GateLimits &limits, int workerCount)
    : m_limits(limits)
    , m_workers(std::make_unique<httplib::ThreadPool>(size_t(workerCount)))
{
    set_payload_max_length(limits.maxBodyBytes);
    m_gate = std::make_unique<RequestGate>(limits, [this](ReadyConnection connection) {
        auto shared = std::make_shared<ReadyConnection>(std::move(connection));
        m_workers->enqueue([this, shared] { answer(std::move(*shared)); });
    });
}

HttpServer::~HttpServer()
{
    halt();
    m_workers->shutdown(); // requests being answered finish; the server has halted, so their connections close
    m_gate.reset();        // connections still being read close
    if (svr_sock_ != INVALID_SOCKET)
        close(svr_sock_);
}

int HttpServer::bindTo(const std::string &host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound >= 0) {
        // The library listens with a queue of 5; a burst of connections would wait seconds to be accepted.
        ::listen(svr_sock_, SOMAXCONN);
        fcntl(svr_sock_, F_SETFL, fcntl(svr_sock_, F_GETFL) | O_NONBLOCK);
    }
    return bound;
}

bool HttpServer::serve()
{
    while (!m_halted) {
        if (!waitFor(svr_sock_, POLLIN, 1000))
            continue;
        const int sock = accept4(svr_sock_, nullptr, nullptr, SOCK_CLOEXEC);
        if (sock < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                // The connection then waits in the queue until a file is free.
                m_gate->makeRoom();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED
                       && errno != EPROTO && errno != EPERM) {
                return m_halted;
            }
            continue;
        }
        // Headers and body leave in separate writes; without this the second waits for a delayed ACK.
        const int one = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_gate->adopt(sock);
    }
    return true;
}

void HttpServer::halt()
{
    m_halted = true;
    if (svr_sock_ != INVALID_SOCKET)
        shutdown(svr_sock_, SHUT_RDWR); // wakes serve()
}

void HttpServer::answer(ReadyConnection connection)
{
    servedSocket = connection.sock;
    const size_t held = connection.bytes.size();
    const ReplyPace pace{int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000), m_limits.bodyGraceMs,
                         m_limits.minBodyBytesPerSecond};
    ConnectionStream stream(connection.sock, std::move(connection.bytes), connection.requestBytes, pace);
    const auto prepare = [&stream](httplib::Request &request) {
        request.target = stream.rawTarget();
        request.ranges.clear();
        if (request.has_header(HiddenRange)) {
            const std::string range = request.get_header_value(HiddenRange);
            request.headers.erase(HiddenRange);
            request.headers.emplace("Range", range);
        }
    };
    const bool last = connection.served + 1 >= int(keep_alive_max_count_);
    bool closed = false;
    const bool ok = process_request(stream, last, closed, prepare);
    servedSocket = -1;
    // A request the library refused before reading its body (a form over its
    // size) leaves the body unread: it must not be read as the next request.
    if (ok && !closed && !last && !m_halted && stream.consumed())
        m_gate->giveBack(connection.sock, held, stream.rest(), connection.served + 1);
    else
        m_gate->release(connection.sock, held);
}

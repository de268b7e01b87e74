#include "HttpServer.h"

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

bool waitFor(int sock, short events, int timeoutMs)
{
    pollfd fd{sock, events, 0};
    int result;
    do {
        result = poll(&fd, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// One connection. Before each request it reads the request line and makes
// the library's parser accept it: every "?" after the first in the target
// is written "%3F"; the target as received is kept for the handlers.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(int sock, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs)
    {
    }

    // Waits up to timeoutMs for the next request to begin.
    bool waitForRequest(int timeoutMs) const
    {
        return m_offset < m_buffer.size() || waitFor(m_sock, POLLIN, timeoutMs);
    }

    // Prepares the next request line; false when the connection ends first.
    bool beginRequest()
    {
        size_t end;
        while ((end = m_buffer.find('\n', m_offset)) == std::string::npos) {
            if (m_buffer.size() - m_offset > MaxLineBytes || !fill())
                return m_offset < m_buffer.size(); // the library answers what is there
        }
        std::string line = m_buffer.substr(m_offset, end - m_offset);
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        if (first == std::string::npos || last <= first)
            return true;
        m_rawTarget = line.substr(first + 1, last - first - 1);
        const size_t question = m_rawTarget.find('?');
        if (question == std::string::npos || m_rawTarget.find('?', question + 1) == std::string::npos)
            return true;
        std::string target = m_rawTarget.substr(0, question + 1);
        for (size_t i = question + 1; i < m_rawTarget.size(); ++i)
            target += m_rawTarget[i] == '?' ? std::string("%3F") : std::string(1, m_rawTarget[i]);
        line = line.substr(0, first + 1) + target + line.substr(last);
        m_buffer.replace(m_offset, end - m_offset, line);
        return true;
    }

    const std::string &rawTarget() const { return m_rawTarget; }

    bool is_readable() const override { return waitForRequest(m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset >= m_buffer.size()) {
            m_buffer.clear();
            m_offset = 0;
            if (!fill())
                return -1;
        }
        const size_t n = std::min(size, m_buffer.size() - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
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
    static constexpr size_t MaxLineBytes = 64 * 1024;

    bool fill()
    {
        if (!waitFor(m_sock, POLLIN, m_readTimeoutMs))
            return false;
        char chunk[16 * 1024];
        ssize_t n;
        do {
            n = recv(m_sock, chunk, sizeof chunk, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, size_t(n));
        return true;
    }

    int m_sock;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::string m_buffer;
    size_t m_offset = 0;
    std::string m_rawTarget;
};

} // namespace

int HttpServer::currentSocket()
{
    return servedSocket;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    servedSocket = sock;
    // Headers and body leave in separate writes; without this the second waits for a delayed ACK.
    const int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ConnectionStream stream(sock, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                            int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
    const auto restoreTarget = [&stream](httplib::Request &request) { request.target = stream.rawTarget(); };

    bool ok = true;
    const int keepAliveMs = int(keep_alive_timeout_sec_ * 1000);
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // Wait for the next request in short steps, so that stopping the server is quick.
        bool ready = false;
        for (int waited = 0; !ready && waited < keepAliveMs && svr_sock_ != INVALID_SOCKET; waited += 100)
            ready = stream.waitForRequest(100);
        if (!ready || !stream.beginRequest())
            break;
        bool closed = false;
        ok = process_request(stream, left == 1, closed, restoreTarget);
        if (!ok || closed)
            break;
    }
    servedSocket = -1;
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}

#include "RequestGate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char *reason(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Service Unavailable";
    }
}

// The header's value when the line is "name: value" (name without regard to case).
bool headerValue(const std::string &line, const char *name, std::string &value)
{
    const size_t colon = line.find(':');
    const size_t length = std::strlen(name);
    if (colon != length || strncasecmp(line.data(), name, length) != 0)
        return false;
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    const size_t end = line.find_last_not_of(" \t\r");
    value = start == std::string::npos || end < start ? std::string() : line.substr(start, end - start + 1);
    return true;
}

// What the HTTP library does with a request of this method, read from the
// request line: it reads a body for POST, PUT, PATCH, DELETE and PRI, for
// some of them even without a length (then up to the connection's end), and
// none for GET, HEAD and OPTIONS. The service answers no other method, so PRI
// and the rest are refused before the library reads anything.
enum class MethodBody { None, Read, Refused };

MethodBody methodBody(const std::string &request)
{
    const std::string method = request.substr(0, request.find(' '));
    for (const char *reads : {"POST", "PUT", "PATCH", "DELETE"}) {
        if (method == reads)
            return MethodBody::Read;
    }
    for (const char *none : {"GET", "HEAD", "OPTIONS"}) {
        if (method == none)
            return MethodBody::None;
    }
    return MethodBody::Refused;
}

} // namespace

struct RequestGate::Reading
{
    enum Phase { Idle, Header, Body, Refused };

    bool waiting() const { return phase == Idle || phase == Refused; }

    int sock = -1;
    std::string bytes;
    int served = 0;
    bool fresh = false; // newly accepted, not counted yet
    Phase phase = Idle;
    int64_t deadline = 0;
    int64_t idleSince = 0;
    size_t scanned = 0;     // header bytes already checked, whole lines
    int fields = 0;
    size_t requestBytes = 0; // header block and body, once the header block is whole
    bool lengthGiven = false;
    std::string contentLength;
    bool chunked = false;
    bool encoded = false; // a Content-Encoding other than identity
    size_t expectLine = std::string::npos; // where an "Expect: 100-continue" line begins
    size_t expectLength = 0;
};

RequestGate::RequestGate(const GateLimits &limits, Handoff handoff)
    : m_limits(limits)
    , m_handoff(std::move(handoff))
{
    if (pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the request gate's pipe");
    m_thread = std::thread([this] { run(); });
}

RequestGate::~RequestGate()
{
    m_stopping = true;
    wake();
    m_thread.join();
    for (const auto &reading : m_reading)
        closeConnection(reading->sock);
    for (const auto &reading : m_adopted)
        closeConnection(reading->sock);
    close(m_wakePipe[0]);
    close(m_wakePipe[1]);
}

void RequestGate::adopt(int sock)
{
    giveBack(sock, 0, {}, 0);
}

void RequestGate::giveBack(int sock, size_t handedBytes, std::string rest, int served)
{
    m_handedBytes -= handedBytes;
    auto reading = std::make_unique<Reading>();
    reading->sock = sock;
    reading->bytes = std::move(rest);
    reading->served = served;
    reading->fresh = served == 0;
    {
        std::lock_guard guard(m_lock);
        if (m_stopping) {
            shutdown(sock, SHUT_RDWR);
            close(sock);
            return;
        }
        m_adopted.push_back(std::move(reading));
    }
    wake();
}

void RequestGate::release(int sock, size_t handedBytes)
{
    m_handedBytes -= handedBytes;
    closeConnection(sock);
}

void RequestGate::makeRoom()
{
    m_roomWanted = true;
    wake();
}

void RequestGate::closeConnection(int sock)
{
    shutdown(sock, SHUT_RDWR);
    close(sock);
    --m_open;
}

// Requests waiting for a worker or being answered stay counted in the
// buffered bytes until given back or released, so that held workers cannot let them pile up.
void RequestGate::handOver(Reading &reading)
{
    m_handedBytes += reading.bytes.size();
    m_handoff({reading.sock, std::move(reading.bytes), reading.requestBytes, reading.served});
}

void RequestGate::wake()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakePipe[1], &byte, 1);
}

void RequestGate::takeAdopted(int64_t now)
{
    std::vector<std::unique_ptr<Reading>> adopted;
    {
        std::lock_guard guard(m_lock);
        adopted.swap(m_adopted);
    }
    if (m_roomWanted.exchange(false))
        closeIdlest();
    for (auto &reading : adopted) {
        if (reading->fresh) {
            if (m_open >= m_limits.maxConnections && !closeIdlest()) {
                // Nothing to close: the newcomer is turned away, without lingering.
                static const char busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                send(reading->sock, busy, sizeof busy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
                shutdown(reading->sock, SHUT_RDWR);
                close(reading->sock);
                continue;
            }
            ++m_open;
        }
        reading->idleSince = now;
        reading->deadline = now + m_limits.idleTimeoutMs;
        const Verdict verdict = reading->bytes.empty() ? Verdict::Wait : examine(*reading, now);
        if (verdict == Verdict::Ready)
            handOver(*reading);
        else if (verdict == Verdict::Wait)
            m_reading.push_back(std::move(reading));
    }
}

// Room is made by the connection that has waited longest for a request.
bool RequestGate::closeIdlest()
{
    auto idlest = m_reading.end();
    for (auto it = m_reading.begin(); it != m_reading.end(); ++it) {
        if ((*it)->waiting() && (idlest == m_reading.end() || (*it)->idleSince < (*idlest)->idleSince))
            idlest = it;
    }
    if (idlest == m_reading.end())
        return false;
    closeConnection((*idlest)->sock);
    m_reading.erase(idlest);
    return true;
}

void RequestGate::run()
{
    std::vector<pollfd> polled;
    while (!m_stopping) {
        int64_t now = nowMs();
        takeAdopted(now);

        polled.clear();
        polled.push_back({m_wakePipe[0], POLLIN, 0});
        int64_t next = now + 1000;
        m_bufferedBytes = m_handedBytes;
        for (const auto &reading : m_reading) {
            polled.push_back({reading->sock, POLLIN, 0});
            next = std::min(next, reading->deadline);
            m_bufferedBytes += reading->bytes.size();
        }
        const int ready = poll(polled.data(), polled.size(), int(std::max<int64_t>(0, next - now)));
        if (ready < 0 && errno != EINTR)
            break;
        if (polled[0].revents) {
            char drain[64];
            while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
        }

        now = nowMs();
        std::vector<std::unique_ptr<Reading>> still;
        still.reserve(m_reading.size());
        for (size_t i = 0; i < m_reading.size(); ++i) {
            auto &reading = m_reading[i];
            Verdict verdict = Verdict::Wait;
            if (polled[i + 1].revents)
                verdict = readFrom(*reading, now);
            if (verdict == Verdict::Wait && now >= reading->deadline) {
                if (reading->waiting()) {
                    closeConnection(reading->sock);
                    verdict = Verdict::Close;
                } else {
                    verdict = refuse(*reading, 408);
                }
            }
            if (verdict == Verdict::Wait) {
                still.push_back(std::move(reading));
                continue;
            }
            if (verdict == Verdict::Ready)
                handOver(*reading);
        }
        m_reading.swap(still);
    }
}

RequestGate::Verdict RequestGate::readFrom(Reading &reading, int64_t now)
{
    char chunk[16 * 1024];
    const ssize_t n = recv(reading.sock, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Verdict::Wait;
    if (n <= 0) {
        closeConnection(reading.sock);
        return Verdict::Close;
    }
    if (reading.phase == Reading::Refused)
        return Verdict::Wait;
    if (m_bufferedBytes + size_t(n) > m_limits.maxBufferedBytes)
        return refuse(reading, 503);
    reading.bytes.append(chunk, size_t(n));
    m_bufferedBytes += size_t(n);
    return examine(reading, now);
}

// Checks the lines that have arrived; decides once the request is whole.
RequestGate::Verdict RequestGate::examine(Reading &reading, int64_t now)
{
    if (reading.phase == Reading::Idle) {
        reading.phase = Reading::Header;
        reading.deadline = now + m_limits.headerTimeoutMs;
    }
    while (reading.phase == Reading::Header) {
        const size_t end = reading.bytes.find('\n', reading.scanned);
        if (end == std::string::npos) {
            if (reading.bytes.size() - reading.scanned > m_limits.maxLineBytes)
                return refuse(reading, reading.scanned == 0 ? 414 : 431);
            return Verdict::Wait;
        }
        const std::string line = reading.bytes.substr(reading.scanned, end - reading.scanned);
        if (line.size() > m_limits.maxLineBytes)
            return refuse(reading, reading.scanned == 0 ? 414 : 431);
        const bool blank = line.empty() || line == "\r";
        if (blank && reading.scanned == 0) { // a stray line break between requests
            reading.bytes.erase(0, end + 1);
            continue;
        }
        // The library ends a line at "\r\n" only and skips any other line,
        // reading on for the blank line from the socket: a lone "\n" would end
        // the head here and not there.
        if (line.empty() || line.back() != '\r')
            return refuse(reading, 400);
        if (reading.scanned == 0 && methodBody(line) == MethodBody::Refused)
            return refuse(reading, 501);
        if (end + 1 > m_limits.maxHeaderBytes)
            return refuse(reading, 431);
        if (reading.scanned > 0 && !blank) {
            if (++reading.fields > m_limits.maxHeaderFields)
                return refuse(reading, 431);
            std::string value;
            if (headerValue(line, "Content-Length", value)) {
                if (reading.lengthGiven && value != reading.contentLength)
                    return refuse(reading, 400);
                reading.lengthGiven = true;
                reading.contentLength = value;
            } else if (headerValue(line, "Transfer-Encoding", value)) {
                reading.chunked = true;
            } else if (headerValue(line, "Content-Encoding", value)) {
                reading.encoded = reading.encoded || (!value.empty() && strcasecmp(value.c_str(), "identity") != 0);
            } else if (headerValue(line, "Expect", value) && strcasecmp(value.c_str(), "100-continue") == 0) {
                reading.expectLine = reading.scanned;
                reading.expectLength = end + 1 - reading.scanned;
            }
        }
        reading.scanned = end + 1;
        if (!blank)
            continue;

        // The header block is whole: frame the body.
        if (reading.chunked)
            return refuse(reading, 501);
        // The library would inflate such a body whole before any limit applies; no client compresses one.
        if (reading.encoded)
            return refuse(reading, 415);
        size_t length = 0;
        if (reading.lengthGiven) {
            if (reading.contentLength.empty() || reading.contentLength.size() > 12
                || reading.contentLength.find_first_not_of("0123456789") != std::string::npos)
                return refuse(reading, 400);
            length = std::stoull(reading.contentLength);
        } else if (methodBody(reading.bytes) == MethodBody::Read) {
            // Without a length nothing frames a body: there is none.
            const std::string none = "Content-Length: 0\r\n";
            reading.bytes.insert(reading.scanned - line.size() - 1, none);
            reading.scanned += none.size();
        }
        if (length > m_limits.maxBodyBytes)
            return refuse(reading, 413);
        if (reading.expectLine != std::string::npos) {
            // Answered here, so that the body comes before a worker is given.
            reading.bytes.erase(reading.expectLine, reading.expectLength);
            reading.scanned -= reading.expectLength;
            if (reading.bytes.size() < reading.scanned + length) {
                static const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
                send(reading.sock, go, sizeof go - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            }
        }
        reading.phase = Reading::Body;
        reading.requestBytes = reading.scanned + length;
        reading.deadline =
            now + m_limits.bodyGraceMs + int64_t(length * 1000 / std::max<size_t>(1, m_limits.minBodyBytesPerSecond));
    }
    return reading.bytes.size() >= reading.requestBytes ? Verdict::Ready : Verdict::Wait;
}

// Answers with the status and ends the connection. What the client still
// sends is read and dropped for a moment (lingerMs): closing at once would
// reset the connection and could lose the answer.
RequestGate::Verdict RequestGate::refuse(Reading &reading, int status)
{
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + ' ' + reason(status)
                               + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    send(reading.sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    shutdown(reading.sock, SHUT_WR);
    reading.phase = Reading::Refused;
    reading.bytes.clear();
    reading.bytes.shrink_to_fit();
    reading.deadline = nowMs() + m_limits.lingerMs;
    return Verdict::Wait;
}

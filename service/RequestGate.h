#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one connection may send, and how slowly.
struct GateLimits
{
    size_t maxLineBytes = 8 * 1024;     // the request line and each header line
    size_t maxHeaderBytes = 64 * 1024;  // the whole header block
    int maxHeaderFields = 100;
    size_t maxBodyBytes = 1 << 20;
    int headerTimeoutMs = 5000;         // from a request's first byte to its blank line
    int bodyGraceMs = 5000;             // a body has this long plus a second per
    size_t minBodyBytesPerSecond = 16 * 1024; // this many bytes of its length
    int idleTimeoutMs = 5000;           // a connection waiting for its (next) request
    int lingerMs = 1000;                // a refused connection is drained this long, so its answer arrives
    size_t maxConnections = 4096;       // open, being read or answered; the longest idle one makes room
    size_t maxBufferedBytes = 64 << 20; // held for all of them together
};

// A connection whose request has arrived whole (header block and body),
// possibly followed by the beginning of the next one.
struct ReadyConnection
{
    int sock = -1;
    std::string bytes;
    size_t requestBytes = 0; // of bytes: the request's header block and body
    int served = 0;          // requests answered on it before this one
};

// Reads requests before any worker is spent on them. One thread polls every
// connection that is waiting for a request or still sending one, holds each
// to the limits (refusing with 400, 408, 413, 414, 415, 431, 501 or 503 and closing
// it) and hands over only connections whose request has fully arrived. A slow
// or idle client so costs a socket and its few bytes, never a worker. The
// bytes buffered for all connections together, including requests handed over
// and not yet answered, stay within maxBufferedBytes.
class RequestGate
{
public:
    using Handoff = std::function<void(ReadyConnection)>;

    RequestGate(const GateLimits &limits, Handoff handoff);
    ~RequestGate(); // closes every connection still being read
    RequestGate(const RequestGate &) = delete;
    RequestGate &operator=(const RequestGate &) = delete;

    // Takes over a newly accepted connection. At maxConnections the one idle
    // longest is closed to make room; with none idle the newcomer gets 503.
    void adopt(int sock);
    // Takes back a connection handed over, whose request (handedBytes when
    // handed) has been answered, with the bytes that followed the request.
    void giveBack(int sock, size_t handedBytes, std::string rest, int served);
    // Ends a connection handed over, whose request has been answered.
    void release(int sock, size_t handedBytes);
    // Closes the connection idle longest, if any: the process may open no more files.
    void makeRoom();

private:
    struct Reading;
    enum class Verdict { Wait, Ready, Close };

    void run();
    void takeAdopted(int64_t now);
    bool closeIdlest();
    void closeConnection(int sock);
    Verdict readFrom(Reading &reading, int64_t now);
    Verdict examine(Reading &reading, int64_t now);
    Verdict refuse(Reading &reading, int status);
    void handOver(Reading &reading);
    void wake();

    const GateLimits m_limits;
    const Handoff m_handoff;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Reading>> m_adopted; // under m_lock
    std::vector<std::unique_ptr<Reading>> m_reading; // the gate's thread only
    size_t m_bufferedBytes = 0;                      // the gate's thread only, counted each round
    std::atomic<size_t> m_handedBytes{0};            // of requests handed over and not yet answered
    std::atomic<size_t> m_open{0};                   // connections being read or handed over
    std::atomic<bool> m_roomWanted{false};
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

#pragma once

#include "RequestGate.h"

#include <httplib.h>

#include <atomic>
#include <memory>

// cpp-httplib's server, serving its connections itself:
// - every request is read whole by a RequestGate under its limits before a
//   worker (one of workerCount) answers it, and a kept-alive connection goes
//   back to the gate between requests, so slow or idle clients hold no worker;
// - request targets with more than one "?" are accepted: the client appends
//   portal paths unencoded ("&jumplink=/umc/notice/?id=3"), which the library
//   alone refuses. Handlers see the target exactly as it arrived;
// - a reply must be read as fast as a body must arrive: each piece within the
//   write timeout, the whole within the body's grace plus a second per
//   minBodyBytesPerSecond of it;
// - the library reads nothing but the bytes the gate framed: what it would
//   read beyond them (a body the gate did not see) it is told is not there;
// - the library's own byte ranges are not used (they write malformed
//   Content-Range headers, and refuse a Range they cannot parse with 416
//   where it should be ignored): handlers that serve files read the Range
//   header themselves (FileReplies);
// - connections are accepted here, not by the library: when the process may
//   open no more files, the connection idle longest is closed to make room.
class HttpServer : public httplib::Server
{
public:
    explicit HttpServer(const GateLimits &limits, int workerCount = 24);
    ~HttpServer() override;

    // Binds host:port (port 0: any free port) with a long queue of connections
    // waiting to be accepted; gives the port, or -1.
    int bindTo(const std::string &host, int port);

    // Accepts connections until halt(); false when the listener failed.
    bool serve();
    void halt();

    // The socket of the connection that the calling thread is serving.
    static int currentSocket();

private:
    void answer(ReadyConnection connection);

    const GateLimits m_limits;
    std::atomic<bool> m_halted{false};
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<RequestGate> m_gate;
};

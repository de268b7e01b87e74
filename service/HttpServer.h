#pragma once

#include "RequestGate.h"

#include <httplib.h>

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
// - the library's own byte ranges are not used (they write malformed
//   Content-Range headers): handlers that serve files read the Range header
//   themselves (FileReplies).
class HttpServer : public httplib::Server
{
public:
    explicit HttpServer(const GateLimits &limits, int workerCount = 24);
    ~HttpServer() override;

    // Binds host:port (port 0: any free port) with a long queue of connections
    // waiting to be accepted; gives the port, or -1.
    int bindTo(const std::string &host, int port);

    // The socket of the connection that the calling thread is serving.
    static int currentSocket();

private:
    bool process_and_close_socket(socket_t sock) override;
    void serve(ReadyConnection connection);

    const GateLimits m_limits;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<RequestGate> m_gate;
};

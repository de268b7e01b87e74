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
// - a request for several byte ranges gets the whole entity once, so that
//   overlapping ranges cannot multiply a reply.
class HttpServer : public httplib::Server
{
public:
    explicit HttpServer(const GateLimits &limits, int workerCount = 24);
    ~HttpServer() override;

    // The socket of the connection that the calling thread is serving.
    static int currentSocket();

private:
    bool process_and_close_socket(socket_t sock) override;
    void serve(ReadyConnection connection);

    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<RequestGate> m_gate;
};

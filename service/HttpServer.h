#pragma once

#include <httplib.h>

// cpp-httplib's server, serving its connections itself so that it accepts
// request targets with more than one "?": the client appends portal paths
// unencoded ("&jumplink=/umc/notice/?id=3"), which the library alone refuses.
// Handlers see the target exactly as it arrived.
class HttpServer : public httplib::Server
{
public:
    // The socket of the connection that the calling thread is serving.
    static int currentSocket();

private:
    bool process_and_close_socket(socket_t sock) override;
};

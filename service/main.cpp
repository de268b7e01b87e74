#include "HttpServer.h"
#include "Options.h"
#include "Service.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Files the service keeps open besides its connections: standard streams,
// listeners, pipes, the database, the request log, the update file.
constexpr size_t FilesBesidesConnections = 64;

// Connections are files: the soft limit on open files is raised as far as
// the hard one allows, and the connections of all listeners together stay
// below it, so that the connection idle longest is closed to make room
// before accepting fails.
GateLimits withinOpenFileLimit(GateLimits limits, qsizetype listenerCount)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return limits;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY)
        return limits;
    const size_t usable = files.rlim_cur > 2 * FilesBesidesConnections ? files.rlim_cur - FilesBesidesConnections
                                                                        : files.rlim_cur / 2;
    const size_t each = std::max<size_t>(1, usable / size_t(std::max<qsizetype>(1, listenerCount)));
    if (limits.maxConnections > each) {
        std::fprintf(stderr, "tovalu-service: %zu connections per listener at most (%llu open files allowed)\n",
                     each, static_cast<unsigned long long>(files.rlim_cur));
        limits.maxConnections = each;
    }
    return limits;
}

} // namespace

// tovalu-service: the reference implementation of the recharge service's
// HTTP API. Prints "listening HOST:PORT" per listener once it accepts
// connections and serves until SIGINT or SIGTERM.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = Options::parse(QCoreApplication::arguments());
    if (!options)
        return 2;
    if (options->help) {
        std::fputs(Options::usage(), stdout);
        return 0;
    }

    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Service> service;
    try {
        service = std::make_unique<Service>(*options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tovalu-service: %s\n", error.what());
        return 1;
    }

    const GateLimits limits = withinOpenFileLimit(options->limits, options->listeners.size());
    std::vector<std::unique_ptr<HttpServer>> servers;
    for (const Listener &listener : options->listeners) {
        auto server = std::make_unique<HttpServer>(limits);
        server->set_keep_alive_max_count(100);
        const auto handle = [&service](const httplib::Request &request, httplib::Response &response) {
            service->handle(request, response);
        };
        server->Get(".*", handle).Post(".*", handle).Put(".*", handle).Patch(".*", handle).Delete(".*", handle);
        const std::string host = listener.host.toStdString();
        const int port = server->bindTo(host, listener.port);
        if (port < 0) {
            std::fprintf(stderr, "tovalu-service: cannot listen on %s:%d\n", host.c_str(), listener.port);
            return 1;
        }
        const bool ipv6 = host.find(':') != std::string::npos;
        std::printf(ipv6 ? "listening [%s]:%d\n" : "listening %s:%d\n", host.c_str(), port);
        servers.push_back(std::move(server));
    }
    std::fflush(stdout);

    std::vector<std::thread> threads;
    for (auto &server : servers)
        threads.emplace_back([&server] {
            if (!server->serve())
                std::perror("tovalu-service: accepting connections");
        });

    int received = 0;
    sigwait(&stopSignals, &received);
    for (auto &server : servers)
        server->halt();
    for (std::thread &thread : threads)
        thread.join();
    return 0;
}

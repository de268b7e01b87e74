#include "HttpServer.h"
#include "Options.h"
#include "Service.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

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

    std::vector<std::unique_ptr<HttpServer>> servers;
    for (const Listener &listener : options->listeners) {
        auto server = std::make_unique<HttpServer>(options->limits);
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
        threads.emplace_back([&server] { server->listen_after_bind(); });

    int received = 0;
    sigwait(&stopSignals, &received);
    for (auto &server : servers)
        server->stop();
    for (std::thread &thread : threads)
        thread.join();
    return 0;
}

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <string>

// Placeholder: listens, prints its address and answers nothing yet.
int main(int argc, char **argv)
{
    std::string host = "127.0.0.1";
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--listen") {
            std::string value = argv[++i];
            auto colon = value.rfind(':');
            host = value.substr(0, colon);
            port = std::stoi(value.substr(colon + 1));
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        return 1;
    std::printf("listening %s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    server.listen_after_bind();
    stopper.join();
    return 0;
}

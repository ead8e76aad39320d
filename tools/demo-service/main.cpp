// veltrano-demo-service PORT: a stand-in Veltrano service on 127.0.0.1 for the demo and tests.
#include "tools/demo-service/demoservice.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

int parsePort(const char* text) {
    try {
        std::size_t used = 0;
        const int port = std::stoi(text, &used);
        return used == std::string(text).size() && port > 0 && port <= 65535 ? port : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const int port = argc == 2 ? parsePort(argv[1]) : 0;
    if (port == 0) {
        std::fprintf(stderr, "Usage: veltrano-demo-service PORT\n");
        return 2;
    }
    // Blocked before any thread starts, so every server thread inherits the mask.
    const sigset_t stopSignals = DemoService::blockStopSignals();

    httplib::Server server;
    DemoService::addRoutes(server);
    // The port alone: httplib's default SO_REUSEPORT would let another program that asks for it
    // too share the port and answer in our place.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    const DemoService::ServingThread serving(server, port);
    std::printf("Veltrano demo service listening on http://127.0.0.1:%d/api/\n", port);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}

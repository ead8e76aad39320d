#pragma once

#include <csignal>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace DemoService {

// The demo account.
inline constexpr char kDemoUser[] = "demo";
inline constexpr char kDemoPassword[] = "veltrano";

// The mailing list the demo account signs in to, as the service sends it.
std::string mailingListReply();

// Serves "/" and the two service endpoints under "/api/" from a small built-in data set.
void addRoutes(httplib::Server& server);

// Blocks SIGINT and SIGTERM in the calling thread; call it before any thread starts, so that every
// thread inherits the mask and the caller can take the signals with sigwait() and stop normally.
sigset_t blockStopSignals();

// Serves an already bound server on its own thread until destroyed. The constructor returns once
// the server answers requests: a stop() that came before the server started listening would be
// lost and leave the thread serving forever.
class ServingThread {
public:
    ServingThread(httplib::Server& server, int port);
    ~ServingThread();

    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

private:
    httplib::Server& m_server;
    std::thread m_thread;
};

} // namespace DemoService

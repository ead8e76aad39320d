// Prints how much processor time PostRequest uses while it waits on a service that never answers.
#include "transport/postrequest.h"

#include "tests/support/testserver.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return time.tv_sec + time.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestServer server;
    server.stayQuiet("/api/listmailings.php");

    // The transfer time-out of 5 s ends the wait, before the 7 s watchdog.
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    PostRequest(server.url("api/listmailings.php"), "l=a&p=b", 5, true);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = processCpuSeconds() - cpuBefore;

    std::printf("waiting: cpu %.3f s over wall %.2f s (%.2f %% of one core)\n", cpu, wall,
                100 * cpu / wall);
    return 0;
}

// bench-wait: how much processor time PostRequest uses while it waits on a service that never
// answers. Prints the figures cpu_s, wall_s and core_percent (the share of one core).
#include "bench/figures.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>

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

    printFigure("cpu_s", cpu);
    printFigure("wall_s", wall);
    printFigure("core_percent", 100 * cpu / wall);
    return 0;
}

// bench-watchdog: how late the watchdog fires after the time-out + 2 s. A service that sends
// nothing, with a time-out of 0 (so only the watchdog ends the request), and one that stops after
// its first bytes; each several times. Prints the figures CASE_late_min_ms, CASE_late_median_ms and
// CASE_late_max_ms for the cases silent and stalled.
#include "bench/figures.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr qint64 kWatchdogMs = 2000;

void measure(const char* name, TestServer& server) {
    std::vector<qint64> late;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray reply =
            PostRequest(server.url("api/listmailings.php"), "l=a&p=b", 0, true);
        if (reply != "Timeout") {
            std::fprintf(stderr, "bench-watchdog: %s ended with %.80s\n", name, reply.constData());
            return;
        }
        late.push_back(timer.elapsed() - kWatchdogMs);
    }
    std::sort(late.begin(), late.end());
    const std::string prefix = std::string(name) + "_late_";
    printCount((prefix + "min_ms").c_str(), late.front());
    printCount((prefix + "median_ms").c_str(), late[late.size() / 2]);
    printCount((prefix + "max_ms").c_str(), late.back());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestServer server;
    server.stayQuiet("/api/listmailings.php");
    measure("silent", server);
    // The head and a few bytes arrive at once, then nothing: counted from them, almost the same.
    server.trickle("/api/listmailings.php", {"00\r\n", 1, {}, false, {}, false});
    measure("stalled", server);
    return 0;
}

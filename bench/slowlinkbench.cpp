// bench-slowlink: 30 MB arriving at 1 MB/s, with the program's time-out of 30 s. Prints whether the
// whole reply came back, how long it took and the longest pause of the event loop, as figures.
#include "bench/figures.h"
#include "bench/pausemeter.h"
#include "service/protocol.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A piece of 100 kB every 0.1 s.
    const QByteArray body = "00\r\n" + QByteArray(30'000'000 - 4, 'r');
    TestServer server;
    server.trickle("/api/getmailingrecipients.php", {body, 300, 100ms, true});

    const qint64 idlePause = idleLongestPauseMs(3000);
    const PauseMeter pauses;
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply =
        PostRequest(server.url("api/getmailingrecipients.php"), "l=a&p=b&m=M&t=0",
                    VeltranoService::kRequestTimeoutSeconds, false);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 longestPause = pauses.longestPauseMs();
    const bool complete = reply == body;
    printFigure("mb", body.size() / 1e6);
    printCount("timeout_s", VeltranoService::kRequestTimeoutSeconds);
    printCount("complete", complete);
    printFigure("seconds", seconds);
    printCount("longest_pause_ms", longestPause);
    printCount("idle_pause_ms", idlePause);
    if (!complete)
        std::fprintf(stderr, "bench-slowlink: reply %.120s\n", reply.constData());
    return complete ? 0 : 1;
}

// bench-flood: a reply that never ends, as fast as loopback carries it, up to 1.5 GiB. Prints how
// much had been sent when PostRequest gave up, its reply, the longest pause of the event loop and
// the peak memory of the process, as one line of "name value" pairs.
#include "bench/pausemeter.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qint64 floodBytes = qint64(3) << 29;
    TestServer server;
    server.flood("/api/getmailingrecipients.php", floodBytes);

    const qint64 idlePause = idleLongestPauseMs(3000);
    const PauseMeter pauses;
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply =
        PostRequest(server.url("api/getmailingrecipients.php"), "l=a&p=b&m=M&t=0", 30, false);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 longestPause = pauses.longestPauseMs();

    const bool endedWithMessage = reply.startsWith("ALERT=");
    std::printf("flood sent_mb %.1f bound_mb %.1f seconds %.2f message %d longest_pause_ms %lld "
                "idle_pause_ms %lld peak_memory_mb %.1f\n",
                server.floodedBytes() / 1048576.0, double(1 << 30) / 1048576.0, seconds,
                int(endedWithMessage), longestPause, idlePause, peakMemoryMb());
    std::fprintf(stderr, "bench-flood: reply %.120s\n", reply.constData());
    return endedWithMessage ? 0 : 1;
}

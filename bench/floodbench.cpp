// bench-flood [giant-chunk]: a reply that never ends, as fast as loopback carries it, up to
// 1.5 GiB: in chunks of 64 KiB, or as one chunk announcing 2^63 - 1 bytes. Prints how much had
// been sent when PostRequest gave up, whether it ended with a message, the longest pause of the
// event loop and the peak memory of the process, as figures.
#include "bench/figures.h"
#include "bench/pausemeter.h"
#include "tests/support/faultservers.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

double peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qint64 kFloodBytes = qint64(3) << 29;
    const bool giantChunk = argc > 1 && std::strcmp(argv[1], "giant-chunk") == 0;
    TestServer server;
    server.flood("/api/getmailingrecipients.php", kFloodBytes);
    const std::unique_ptr<FloodServer> giant =
        giantChunk
            ? std::make_unique<FloodServer>(
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n",
                  QByteArray(64 * 1024, 'x'), kFloodBytes)
            : nullptr;
    const QString url = giant ? giant->url("api/getmailingrecipients.php")
                              : server.url("api/getmailingrecipients.php");

    const qint64 idlePause = idleLongestPauseMs(3000);
    const PauseMeter pauses;
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply = PostRequest(url, "l=a&p=b&m=M&t=0", 30, false);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 longestPause = pauses.longestPauseMs();

    const bool endedWithMessage = reply.startsWith("ALERT=");
    const qint64 sent = giant ? giant->sentBytes() : server.floodedBytes();
    printFigure("sent_mb", sent / 1048576.0);
    printFigure("bound_mb", double(1 << 30) / 1048576.0);
    printFigure("seconds", seconds);
    printCount("message", endedWithMessage);
    printCount("longest_pause_ms", longestPause);
    printCount("idle_pause_ms", idlePause);
    printFigure("peak_memory_mb", peakMemoryMb());
    std::fprintf(stderr, "bench-flood: reply %.120s\n", reply.constData());
    return endedWithMessage ? 0 : 1;
}

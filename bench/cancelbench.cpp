// bench-cancel: how soon a cancel and the time-out end a request whose service floods it with
// interim "100 Continue" answers or with one endless chunk, in the clear and over TLS. For each
// case prints CASE_cancel_ms (from the cancel to PostRequest's return), for the interim answers
// CASE_timeout_late_ms (from the 1 s time-out to the return; below 0 when the bound on what may
// arrive before the head ended it sooner), and CASE_pause_ms (the longest
// pause of the event loop).
#include "bench/figures.h"
#include "bench/pausemeter.h"
#include "tests/support/faultservers.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <string>

namespace {

constexpr int kCancelAfterMs = 100;

struct Flood {
    const char* name;
    QByteArray head;
    QByteArray piece;
};

// Waits for a request to the server that ends by a cancel, or by the time-out of 1 s; the
// milliseconds from that end to PostRequest's return.
qint64 lateness(FloodServer& server, bool cancel, qint64& longestPause) {
    QElapsedTimer timer;
    qint64 endedAt = 1000;
    QTimer escape;
    escape.setSingleShot(true);
    escape.setTimerType(Qt::PreciseTimer);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        endedAt = timer.elapsed();
        abortPendingRequest();
    });
    if (cancel)
        escape.start(kCancelAfterMs);
    const PauseMeter pauses;
    timer.start();
    PostRequest(server.url("api/listmailings.php"), "l=a&p=b", cancel ? 30 : 1, true);
    longestPause = std::max(longestPause, pauses.longestPauseMs());
    return timer.elapsed() - endedAt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TestCaTrusted trusted;
    // Interim answers keep the request waiting for its head, which the 1 s time-out ends too; an
    // endless chunk keeps data arriving, so only a cancel ends it before the bound.
    const Flood floods[] = {
        {"interim", {}, QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000)},
        {"chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n",
         QByteArray(64 * 1024, 'x')},
    };
    for (const Flood& flood : floods) {
        for (const Tls tls : {Tls::Off, Tls::On}) {
            const std::string name = std::string(flood.name) + (tls == Tls::On ? "_tls" : "");
            FloodServer server(flood.head, flood.piece, qint64(1) << 40, tls);
            qint64 pause = 0;
            printCount((name + "_cancel_ms").c_str(), lateness(server, true, pause));
            if (flood.head.isEmpty())
                printCount((name + "_timeout_late_ms").c_str(), lateness(server, false, pause));
            printCount((name + "_pause_ms").c_str(), pause);
        }
    }
    return 0;
}

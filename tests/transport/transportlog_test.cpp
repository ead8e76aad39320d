// A failed transfer leaves its real cause in the log, and no log line carries what was sent or
// received: the request holds the password.
#include "transport/postrequest.h"

#include "tests/support/capturedlog.h"
#include "tests/support/faultservers.h"
#include "tests/support/testserver.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kTimeout = 30;
const QByteArray kPassword = "Pw-4be9c1-secret";
const QByteArray kRequestBody = "l=demo&p=" + kPassword;
const QByteArray kReplyBody = "Reply-body-77d0e2 for demo";

class TransportLogTest : public ::testing::Test {
public:
    TestServer server;
    UntrustedTlsServer untrustedTls;
    // Qt takes any interim status but 100 for the final one.
    FixedReplyServer earlyHints{"HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"};
};

struct LoggedFailure {
    const char* name;
    // Scripts the fault and gives the address to post to.
    std::function<QString(TransportLogTest&)> prepare;
    const char* cause;
};

const LoggedFailure kLoggedFailures[] = {
    {"refused connection", [](TransportLogTest&) { return refusingUrl(); }, "Connection refused"},
    {"untrusted certificate",
     [](TransportLogTest& test) { return test.untrustedTls.url("api/listmailings.php"); },
     "TLS error"},
    {"server error status",
     [](TransportLogTest& test) {
         test.server.answer("/api/listmailings.php", kReplyBody, 500);
         return test.server.url("api/listmailings.php");
     },
     "HTTP status 500"},
    {"interim answer alone",
     [](TransportLogTest& test) { return test.earlyHints.url("api/listmailings.php"); },
     "only an interim answer (HTTP status 103)"},
    {"connection closed mid body",
     [](TransportLogTest& test) {
         test.server.closeMidBody("/api/listmailings.php", kReplyBody);
         return test.server.url("api/listmailings.php");
     },
     "failed"},
};

TEST_F(TransportLogTest, aFailureIsLoggedWithItsCauseAndWithoutWhatWasSentOrReceived) {
    for (const LoggedFailure& failure : kLoggedFailures) {
        SCOPED_TRACE(failure.name);
        const QString url = failure.prepare(*this);
        CapturedLog log;
        PostRequest(url, kRequestBody, kTimeout, false);

        for (const LogLine& line : log.lines) {
            SCOPED_TRACE(line.text.toStdString());
            EXPECT_FALSE(line.text.contains(kPassword));
            EXPECT_FALSE(line.text.contains(kRequestBody));
            EXPECT_FALSE(line.text.contains(kReplyBody.left(17)));
        }
        EXPECT_TRUE(warned(log.lines, "veltrano.transport", failure.cause))
            << "no veltrano.transport warning with \"" << failure.cause << "\"";
    }
}

// A request ended before its reply, by the time-out, the watchdog or a cancel (Escape, Ctrl+C or a
// deadline), says how much of the reply had arrived and after how long: a service that sends a
// byte now and then is told apart from one that sends nothing.
struct EndedRequest {
    const char* name;
    int timeout;
    bool cancelled;
    const char* said;
};

const EndedRequest kEndedRequests[] = {
    {"transfer time-out", 1, false, "failed after 1004 bytes of the reply ("},
    {"watchdog", 0, false, "given up after 1004 bytes of the reply in 2."},
    {"cancel", kTimeout, true, "cancelled after 1004 bytes of the reply in 0."},
};

TEST_F(TransportLogTest, aRequestEndedBeforeItsReplySaysWhatArrivedAndWhen) {
    // 1004 of 2000 announced bytes, and then nothing while the connection stays open.
    server.trickle("/api/listmailings.php",
                   {"00\r\n" + QByteArray(1000, 'x'), 1, {}, true, 2000, false});
    for (const EndedRequest& ended : kEndedRequests) {
        SCOPED_TRACE(ended.name);
        QTimer escape;
        escape.setSingleShot(true);
        QObject::connect(&escape, &QTimer::timeout, [] { abortPendingRequest(); });
        if (ended.cancelled)
            escape.start(500);
        CapturedLog log;
        PostRequest(server.url("api/listmailings.php"), kRequestBody, ended.timeout, false);

        EXPECT_TRUE(warned(log.lines, "veltrano.transport", ended.said))
            << "no veltrano.transport warning with \"" << ended.said << "\"";
    }
}

} // namespace

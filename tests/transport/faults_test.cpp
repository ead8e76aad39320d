// Transfers that fail on the way: the reply tells a failed transfer apart from any answer.
#include "transport/postrequest.h"

#include "tests/support/faultservers.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// Time-out handed to PostRequest in most cases here. Only answerSlowerThanTheTimeOut uses 1
// instead, so that its 2500 ms delay outlasts it.
constexpr int kTimeout = 30;

// Public, so the fault table can script the servers.
class TransferFaultTest : public ::testing::Test {
public:
    // Scripted per path through answer, redirect, trickle and flood. The parameterised cases reach
    // it through arrange.
    TestServer server;
    ResettingServer resetting;
    UntrustedTlsServer untrustedTls;
    // An interim response and no final one.
    FixedReplyServer interimOnly{"HTTP/1.1 100 Continue\r\n\r\n"};
};

// One way for a transfer to fail. The name is the test's name and what PrintTo shows, and timeout
// goes to both posts the test makes.
struct FailedTransfer {
    const char* name;
    int timeout;
    // Scripts the fault and gives the address to post to.
    std::function<QString(TransferFaultTest&)> arrange;
};

// Without this, gtest would try to print the parameter's bytes, std::function included. The case
// name is enough to tell failures apart.
void PrintTo(const FailedTransfer& c, std::ostream* out) {
    *out << c.name;
}

// Inherits the fixture so that arrange gets the servers the fixture owns.
class FailedTransferTest : public TransferFaultTest,
                           public ::testing::WithParamInterface<FailedTransfer> {};

TEST_P(FailedTransferTest, isEmptyWhenQuietAndAnAlertOtherwise) {
    // The fault is scripted before either post, so both posts meet the same server state.
    const QString url = GetParam().arrange(*this);

    // Quiet mode turns a failed transfer into an empty reply, which no answer from the service can
    // look like.
    EXPECT_EQ(PostRequest(url, "l=a&p=b", GetParam().timeout, true), "");
    // The same fault without quiet mode must come back as an alert, not as an empty string or a
    // partial body.
    const QByteArray alert = PostRequest(url, "l=a&p=b", GetParam().timeout, false);
    EXPECT_TRUE(alert.startsWith("ALERT=")) << alert.toStdString();
    // Both calls must have ended their request, so nothing is left waiting for the next post.
    EXPECT_FALSE(requestPending());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedTransferTest,
    ::testing::Values(
        FailedTransfer{"connectionReset", kTimeout,
                       [](TransferFaultTest& t) {
                           return t.resetting.url("api/listmailings.php");
                       }},
        // Verification stays on: a certificate nobody vouches for ends the request unsent.
        FailedTransfer{"untrustedCertificate", kTimeout,
                       [](TransferFaultTest& t) {
                           return t.untrustedTls.url("api/listmailings.php");
                       }},
        FailedTransfer{"interimResponseAlone", kTimeout,
                       [](TransferFaultTest& t) {
                           return t.interimOnly.url("api/listmailings.php");
                       }},
        // The answer comes, but only after the transfer time-out has ended the request.
        FailedTransfer{"answerSlowerThanTheTimeOut", 1,
                       [](TransferFaultTest& t) {
                           // The answer is held back 2500 ms while the transfer time-out is 1 s,
                           // so the request ends about 1.5 s before the answer is sent.
                           t.server.answer("/api/listmailings.php", "00\r\n0\r\n", 200, 2500ms);
                           return t.server.url("api/listmailings.php");
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// A quiet post, so its reply is ignored; the server's request count is what the test checks.
TEST_F(TransferFaultTest, anUntrustedCertificateLetsNoRequestThrough) {
    PostRequest(untrustedTls.url("api/listmailings.php"), "l=a&p=secret", kTimeout, true);
    // Zero means the connection ended before the handler saw any request, so the password in the
    // form never reached the server.
    EXPECT_EQ(untrustedTls.requests(), 0);

    // A client that skips verification does get through: the server itself works.
    httplib::SSLClient careless("127.0.0.1", QUrl(untrustedTls.url({})).port());
    careless.enable_server_certificate_verification(false);
    const httplib::Result result =
        careless.Post("/api/listmailings.php", "l=a&p=b", "application/x-www-form-urlencoded");
    // ASSERT stops here when the post failed, so the result is never dereferenced on a failed
    // Post, and the printed error tells why.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    // This one request comes from the careless client, which shows the earlier PostRequest sent
    // none.
    EXPECT_EQ(untrustedTls.requests(), 1);
}

TEST_F(TransferFaultTest, aRedirectIsTheReplyAndIsNotFollowed) {
    // All five redirect statuses must behave alike.
    for (const int status : {301, 302, 303, 307, 308}) {
        // Tags each failure with the status that caused it.
        SCOPED_TRACE(status);
        // The body names the status, so a reply left over from an earlier pass through the loop
        // would not match.
        const QByteArray body = "5\r\nMoved with " + QByteArray::number(status);
        server.redirect("/api/listmailings.php", "/api/moved.php", status, body);
        // The target answers with a distinct body, so following the redirect would show up as a
        // different reply.
        server.answer("/api/moved.php", "00\r\n1\r\nA|Moved\r\n");

        // The redirect's own body is what PostRequest hands back, unchanged.
        EXPECT_EQ(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, false),
                  body);
    }
    // Every recorded request went to the first path; a single request to moved.php would mean a
    // redirect was followed.
    for (const TestServer::Request& request : server.requests())
        EXPECT_EQ(request.path, "/api/listmailings.php");
}

// The bound on a reply, scaled down from the program's 1 GiB.
constexpr qint64 kReplyLimit = 1024 * 1024;

// One way for a reply to pass kReplyLimit; the name doubles as the test name.
struct OversizedCase {
    const char* name;
    // Scripts the reply at /api/getmailingrecipients.php.
    std::function<void(TestServer&)> arrange;
};

void PrintTo(const OversizedCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case gets a fresh TestServer, with none of TransferFaultTest's other servers.
class OversizedReplyTest : public ::testing::TestWithParam<OversizedCase> {
protected:
    // Passes kReplyLimit as the bound, so the alert quotes 1048576 bytes instead of the program's
    // own limit.
    QByteArray post(bool quiet) {
        return PostRequest(m_server.url("api/getmailingrecipients.php"), "l=a&p=b&m=M&t=0",
                           kTimeout, quiet, kReplyLimit);
    }

    TestServer m_server;
};

TEST_P(OversizedReplyTest, isAFailedTransferFoundWhileItArrives) {
    GetParam().arrange(m_server);

    // A quiet post gives an empty reply even though part of the body may already have arrived.
    EXPECT_EQ(post(true), "");
    EXPECT_EQ(post(false),
              "ALERT=The response is larger than the 1048576 bytes the program accepts (299)");
    // The oversized reply must not leave the request pending after either post.
    EXPECT_FALSE(requestPending());
}

INSTANTIATE_TEST_SUITE_P(
    Bound, OversizedReplyTest,
    ::testing::Values(
        OversizedCase{"oneByteOverAnnounced",
                      [](TestServer& s) {
                          // "00\r\n" is 4 bytes; with 1048576 − 3 more that is 1048577, one byte
                          // over the bound.
                          s.answer("/api/getmailingrecipients.php",
                                   "00\r\n" + QByteArray(kReplyLimit - 3, 'r'));
                      }},
        OversizedCase{"oneByteOverInChunks",
                      [](TestServer& s) {
                          // The same 1048577 bytes as the case above, trickled with the announced
                          // flag off, so the bound has to be found by counting the bytes as they
                          // come.
                          s.trickle("/api/getmailingrecipients.php",
                                    {"00\r\n" + QByteArray(kReplyLimit - 3, 'r'), 16, {}, false});
                      }},
        // Only the announcement tells: the body stops after its first bytes.
        OversizedCase{"announcedOverTheBoundBeforeItsBody",
                      [](TestServer& s) {
                          // kReplyLimit + 1 goes along with only the four-byte start of a body, so
                          // the head's announced size is all that passes the bound.
                          s.trickle("/api/getmailingrecipients.php",
                                    {"00\r\n", 1, {}, true, kReplyLimit + 1, false});
                      }},
        // Ends only when the client goes away, or after 256 MiB.
        OversizedCase{"endless",
                      [](TestServer& s) {
                          // qint64(256) << 20 is 268435456 bytes, far past the 1 MiB bound.
                          s.flood("/api/getmailingrecipients.php", qint64(256) << 20);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OversizedReply, anEndlessReplyIsCutOffSoonAfterTheBound) {
    TestServer server;
    server.flood("/api/listmailings.php", qint64(256) << 20);

    // The reply is not checked; only how much the server managed to send.
    PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, true, kReplyLimit);
    // The network may still hold what was sent before the transfer was aborted.
    EXPECT_LT(server.floodedBytes(), 64 * kReplyLimit);
}

// A service that keeps sending, whatever its head announces: the bound counts what arrives.
struct Flood {
    const char* name;
    // Raw bytes FloodServer sends before its pieces; an empty head sends nothing ahead of them.
    QByteArray head;
};

void PrintTo(const Flood& c, std::ostream* out) {
    *out << c.name;
}

class EndlessReplyTest : public ::testing::TestWithParam<std::tuple<Flood, Tls>> {
protected:
    // Kept for the whole test, so it is in place for the Tls::On cases.
    const TestCaTrusted m_trusted;
};

TEST_P(EndlessReplyTest, endsAtTheBoundAsAFailedTransfer) {
    const auto& [flood, tls] = GetParam();
    // 64 KiB pieces, capped at 256 MiB, so only the client going away stops the server early.
    FloodServer server(flood.head, QByteArray(64 * 1024, 'x'), qint64(256) << 20, tls);

    // Every head and transport must end in the same size alert, not a time-out or a partial body.
    EXPECT_EQ(PostRequest(server.url("api/getmailingrecipients.php"), "l=a&p=b&m=M&t=0", kTimeout,
                          false, kReplyLimit),
              "ALERT=The response is larger than the 1048576 bytes the program accepts (299)");
    // The network may still hold what was sent before the transfer was aborted.
    EXPECT_LT(server.sentBytes(), 64 * kReplyLimit);
}

// Three heads times two transports give six cases.
INSTANTIATE_TEST_SUITE_P(
    Bound, EndlessReplyTest,
    ::testing::Combine(
        ::testing::Values(Flood{"oneChunkOfTheLargestLength",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "7fffffffffffffff\r\n"},
                          // After the bound, the rest is one chunk-size line that never ends.
                          Flood{"aChunkSizeLineWithoutEnd",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n"},
                          Flood{"noLengthUntilTheConnectionCloses",
                                "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"}),
        ::testing::Values(Tls::Off, Tls::On)),
    [](const auto& info) {
        // Adds OverTls for the TLS variant, so the two cases differ in name.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Tls::On ? "OverTls" : "");
    });

std::string tlsName(const ::testing::TestParamInfo<Tls>& info) {
    // Gives the two single-parameter variants readable names.
    return info.param == Tls::On ? "overTls" : "inTheClear";
}

// Qt sends a request again on a new connection when one closes without an answer: the password
// would go out twice.
class ClosedWithoutAnswerTest : public ::testing::TestWithParam<Tls> {
protected:
    const TestCaTrusted m_trusted;
};

TEST_P(ClosedWithoutAnswerTest, isAFailedTransferAndTheRequestIsSentOnce) {
    // An empty reply: the server accepts the request and closes the connection without answering.
    FixedReplyServer closing({}, GetParam());

    const QByteArray reply =
        PostRequest(closing.url("api/listmailings.php"), "l=a&p=secret", kTimeout, false);

    // The closed connection is a failed transfer, not an empty answer.
    EXPECT_TRUE(reply.startsWith("ALERT=")) << reply.toStdString();
    // A second connection would be the resend that the class comment describes, with the password
    // sent again.
    EXPECT_EQ(closing.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ClosedWithoutAnswerTest, ::testing::Values(Tls::Off, Tls::On),
                         tlsName);

struct LengthCase {
    const char* name;
    // Inserted between the status line and Connection: close, so each case varies only the length
    // headers.
    QByteArray lengthHeaders;
    QByteArray reply;
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

class AnnouncedLengthTest : public ::testing::TestWithParam<LengthCase> {};

// The body is 15 bytes long, and the connection closes after it.
TEST_P(AnnouncedLengthTest, countsOnlyAsOneNumberWithoutATransferCoding) {
    // The body "00\r\n1\r\nA|Mail\r\n" is 4 + 3 + 8 = 15 bytes, the figure the agreeing headers
    // use.
    FixedReplyServer server("HTTP/1.1 200 OK\r\n" + GetParam().lengthHeaders +
                            "Connection: close\r\n\r\n00\r\n1\r\nA|Mail\r\n");

    // A single agreed length passes the body through; any conflict, odd number or mix with chunked
    // is refused as a whole.
    EXPECT_EQ(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, false),
              GetParam().reply);
}

// The one alert every invalid-length case must produce.
const QByteArray kBadLength = "ALERT=The response announced conflicting or invalid lengths (399)";

// Only twoThatAgree gets the body back; the 4, 115, 1e1 and +15 variants are each refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, AnnouncedLengthTest,
    ::testing::Values(
        LengthCase{"twoThatDisagree", "Content-Length: 4\r\nContent-Length: 15\r\n", kBadLength},
        LengthCase{"aListThatDisagrees", "Content-Length: 15, 4\r\n", kBadLength},
        LengthCase{"notANumber", "Content-Length: 1e1\r\n", kBadLength},
        LengthCase{"signed", "Content-Length: +15\r\n", kBadLength},
        LengthCase{"besidesChunks", "Content-Length: 15\r\nTransfer-Encoding: chunked\r\n",
                   kBadLength},
        LengthCase{"afterChunks", "Transfer-Encoding: chunked\r\nContent-Length: 115\r\n",
                   kBadLength},
        LengthCase{"twoThatAgree", "Content-Length: 15\r\nContent-Length: 15\r\n",
                   "00\r\n1\r\nA|Mail\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel ends the wait at once, and Qt's network thread lets go of the connection instead of
// reading on, so the next request is not held up behind it. (An endless head ends by itself, see
// EndlessHeadTest.)
class CancelledFloodTest : public ::testing::TestWithParam<std::tuple<Flood, Tls>> {
protected:
    const TestCaTrusted m_trusted;
};

TEST_P(CancelledFloodTest, letsGoOfTheConnectionAndTheNextRequestGoesThrough) {
    const auto& [flood, tls] = GetParam();
    // With no head, the piece is a thousand interim responses; otherwise 64 KiB of filler fed into
    // a chunk that never ends.
    const QByteArray piece = flood.head.isEmpty()
                                 ? QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000)
                                 : QByteArray(64 * 1024, 'x');
    // 1 << 40 bytes is 1 TiB, so the flood never ends by itself within the test.
    FloodServer server(flood.head, piece, qint64(1) << 40, tls);
    QTimer escape;
    escape.setSingleShot(true);
    // Runs from the event loop while PostRequest waits, which is the only way a cancel can reach
    // the pending request here.
    QObject::connect(&escape, &QTimer::timeout, [] { abortPendingRequest(); });
    // Well before the flood passes a bound.
    escape.start(100ms);

    // A cancel is reported as an alert even though quiet mode is off.
    EXPECT_EQ(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, false),
              "ALERT=Operation canceled (5)");

    QElapsedTimer waited;
    waited.start();
    // Polls for at most 20 s in 10 ms steps. The server sees the close from its own thread, so it
    // may lag behind PostRequest's return.
    while (server.connectionsClosed() == 0 && waited.elapsed() < 20000)
        QThread::msleep(10);
    // Exactly one connection closed: the one the cancelled request used.
    EXPECT_EQ(server.connectionsClosed(), 1);
    // A fresh server, so the reply only passes if the client is not stuck behind the flooded
    // connection.
    TestServer next;
    next.answer("/api/listmailings.php", "00\r\n0\r\n");
    // An ordinary answer comes back byte for byte.
    EXPECT_EQ(PostRequest(next.url("api/listmailings.php"), "l=a&p=b", kTimeout, false),
              "00\r\n0\r\n");
}

// Two floods times two transports give four cases.
INSTANTIATE_TEST_SUITE_P(Faults, CancelledFloodTest,
                         ::testing::Combine(::testing::Values(Flood{"interimResponses", ""},
                                                              Flood{"aChunkWithoutEnd",
                                                                    "HTTP/1.1 200 OK\r\n"
                                                                    "Transfer-Encoding: chunked\r\n"
                                                                    "\r\n7fffffffffffffff\r\n"}),
                                            ::testing::Values(Tls::Off, Tls::On)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Tls::On ? "OverTls" : "");
                         });

// Qt keeps a head, or the interim answers before it, until it ends, and hands on nothing of it.
class EndlessHeadTest : public ::testing::TestWithParam<std::tuple<Flood, Tls>> {
protected:
    const TestCaTrusted m_trusted;
};

TEST_P(EndlessHeadTest, endsSoonAsAFailedTransfer) {
    const auto& [flood, tls] = GetParam();
    const QByteArray piece = flood.head.isEmpty()
                                 ? QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000)
                                 : QByteArray("X-Filler: 0123456789abcdef\r\n").repeated(1000);
    // The 256 MiB cap stops the server if the client never gives up.
    FloodServer server(flood.head, piece, qint64(256) << 20, tls);

    // 4194304 bytes is 4 MiB, the head bound named in the alert.
    EXPECT_EQ(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, false),
              "ALERT=More than 4194304 bytes arrived before the head of the response ended (399)");
    // qint64(64) << 20 is 64 MiB: the client must stop reading well before the 256 MiB cap.
    EXPECT_LT(server.sentBytes(), qint64(64) << 20);
}

// Four ways a head fails to end times two transports give eight cases.
INSTANTIATE_TEST_SUITE_P(
    Faults, EndlessHeadTest,
    ::testing::Combine(::testing::Values(Flood{"interimResponses", ""},
                                         Flood{"headers", "HTTP/1.1 200 OK\r\n"},
                                         Flood{"headerLine", "HTTP/1.1 200 OK\r\nX-Long: "},
                                         Flood{"statusLine", "HTTP/1.1 200 "}),
                       ::testing::Values(Tls::Off, Tls::On)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Tls::On ? "OverTls" : "");
    });

TEST_F(TransferFaultTest, aReplyOfExactlyTheBoundComesBackWhole) {
    // 4 + (1048576 − 4) = 1048576 bytes, exactly kReplyLimit, so an off-by-one check would refuse
    // it.
    const QByteArray body = "00\r\n" + QByteArray(kReplyLimit - 4, 'r');
    // The bound must allow the full size whether the length is announced or not.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        server.trickle("/api/listmailings.php", {body, 16, {}, announced});

        // EXPECT_TRUE with == keeps gtest from printing a megabyte body on failure.
        EXPECT_TRUE(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, false,
                                kReplyLimit) == body);
    }
}

TEST_F(TransferFaultTest, aTenMegabyteLineComesBackWhole) {
    // 10 MiB of x's plus two bytes, more than the 4 MiB head bound, to show that bound applies to
    // the head only.
    const QByteArray line = "00" + QByteArray(10 * 1024 * 1024, 'x');
    server.answer("/api/listmailings.php", line);

    // No reply limit is passed, so the program's own bound applies.
    const QByteArray reply =
        PostRequest(server.url("api/listmailings.php"), "l=a&p=b", kTimeout, true);
    // The message prints only the size, not ten megabytes.
    EXPECT_TRUE(reply == line) << "a reply of " << reply.size() << " bytes";
}

} // namespace

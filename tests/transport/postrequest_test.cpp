#include "transport/postrequest.h"

#include "tests/support/faultservers.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

using namespace std::chrono_literals;

namespace {

constexpr int kTimeout = 30;

QByteArray everyByteValue(int repeats) {
    QByteArray bytes;
    for (int round = 0; round < repeats; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    }
    return bytes;
}

// Whether the kernel's account of this process's memory marks the mapping that holds `address` as
// advised to use huge pages.
bool inMappingAdvisedForHugePages(const char* address) {
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto wanted = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool isStart = false;
        bool isEnd = false;
        const quintptr start = line.left(dash).toULongLong(&isStart, 16);
        const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&isEnd, 16);
        if (dash > 0 && space > dash && isStart && isEnd)
            inside = start <= wanted && wanted < end;
        else if (inside && line.startsWith("VmFlags:"))
            return line.split(' ').contains("hg");
    }
    return false;
}

bool systemTakesHugePageAdvice() {
#ifdef Q_OS_LINUX
    constexpr std::size_t size = std::size_t(4) << 20;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    const bool taken = madvise(block, size, MADV_HUGEPAGE) == 0;
    munmap(block, size);
    return taken;
#else
    return false;
#endif
}

class PostRequestTest : public ::testing::Test {
protected:
    QByteArray post(const QByteArray& path, int timeout = kTimeout, bool quiet = true) {
        return PostRequest(m_server.url(QString::fromLatin1(path.mid(1))), "l=a&p=b", timeout,
                           quiet);
    }

    TestServer m_server;
};

TEST_F(PostRequestTest, sendsTheBodyAsAFormPostToTheExactPath) {
    const QByteArray body = "l=J\xc3\xbcrgen Smith&p=a&b=c+d%20e\r\n" + everyByteValue(1);
    m_server.answer("/api/getmailingrecipients.php", "00");

    PostRequest(m_server.url("api/getmailingrecipients.php"), body, kTimeout, true);

    const QList<TestServer::Request> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/getmailingrecipients.php");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(PostRequestTest, returnsTheBodyByteForByte) {
    // Many pieces long, with NUL bytes, CR LF and bytes that are not UTF-8.
    const QByteArray body = "00\r\n" + everyByteValue(40) + "\r\nlast";
    m_server.answer("/api/listmailings.php", body);

    EXPECT_EQ(post("/api/listmailings.php"), body);
}

TEST_F(PostRequestTest, aLargeBodyThatAnnouncedItsLengthStaysOnHugePagesThroughout) {
    if (!systemTakesHugePageAdvice())
        GTEST_SKIP() << "the system takes no huge page advice";
    // Larger than any first step of room made for it: a block that grew after the advice would be
    // copied whole to memory without it.
    const QByteArray body = "00\r\n" + QByteArray(qsizetype(80) << 20, 'r');
    m_server.answer("/api/getmailingrecipients.php", body);

    const QByteArray reply = post("/api/getmailingrecipients.php");

    ASSERT_EQ(reply, body);
    for (const qsizetype place : {reply.size() / 2, reply.size() - (qsizetype(4) << 20)}) {
        SCOPED_TRACE(place);
        EXPECT_TRUE(inMappingAdvisedForHugePages(reply.constData() + place));
    }
}

TEST_F(PostRequestTest, returnsTheBodyOfAnyHttpStatus) {
    // Every final status; 204 and 304 carry no body by definition (only a Content-Length), and
    // are complete empty replies. Not quiet, so that a failed transfer shows its reason.
    for (int status = 200; status <= 599; ++status) {
        SCOPED_TRACE(status);
        const QByteArray body = "5\r\nstatus " + QByteArray::number(status);
        m_server.answer("/api/listmailings.php", body, status);
        const bool bodiless = status == 204 || status == 304;
        EXPECT_EQ(post("/api/listmailings.php", kTimeout, false), bodiless ? "" : body);
    }
}

TEST_F(PostRequestTest, anEmptyBodyIsAnEmptyReply) {
    m_server.answer("/api/listmailings.php", "");

    EXPECT_EQ(post("/api/listmailings.php", kTimeout, false), "");
}

TEST_F(PostRequestTest, aRefusedConnectionIsEmptyWhenQuietAndAnAlertOtherwise) {
    const QString url = refusingUrl();

    EXPECT_EQ(PostRequest(url, "l=a&p=b", kTimeout, true), "");
    EXPECT_EQ(PostRequest(url, "l=a&p=b", kTimeout, false), "ALERT=Connection refused (1)");
}

TEST_F(PostRequestTest, anUnusableUrlIsAFailedTransfer) {
    for (const QString& url : {QString(), QStringLiteral("not a url"),
                               QStringLiteral("gopher://127.0.0.1/api/listmailings.php")}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(PostRequest(url, "l=a&p=b", kTimeout, true), "");
        EXPECT_TRUE(PostRequest(url, "l=a&p=b", kTimeout, false).startsWith("ALERT="));
    }
}

TEST_F(PostRequestTest, aConnectionClosedMidBodyIsAFailureNotAShortReply) {
    const QByteArray body = "00\r\n" + QByteArray(8000, 'x');
    // Also when the length announced is more than the memory there is.
    for (const qint64 announced : {qint64(body.size()), qint64(1) << 50}) {
        SCOPED_TRACE(announced);
        m_server.closeMidBody("/api/getmailingrecipients.php", body, announced);

        EXPECT_EQ(post("/api/getmailingrecipients.php", kTimeout, true), "");
        EXPECT_TRUE(post("/api/getmailingrecipients.php", kTimeout, false).startsWith("ALERT="));
    }
}

TEST_F(PostRequestTest, aSilentServerGivesTimeoutFromTheWatchdog) {
    m_server.stayQuiet("/api/listmailings.php");
    QElapsedTimer waited;
    waited.start();

    // Time-out 0 leaves the transfer without a limit of its own, so only the watchdog ends it.
    EXPECT_EQ(post("/api/listmailings.php", 0), "Timeout");
    // Never before the time-out + 2 s.
    EXPECT_GE(waited.elapsed(), 2000);
}

TEST_F(PostRequestTest, theWatchdogCountsFromTheLastDataReceived) {
    // Data for 3 s, then nothing while the connection stays open.
    const QByteArray body = "00\r\n" + QByteArray(1200, 'x');
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        m_server.trickle("/api/listmailings.php", {body, 13, 250ms, announced, {}, false});
        QElapsedTimer waited;
        waited.start();

        EXPECT_EQ(post("/api/listmailings.php", 0), "Timeout");
        EXPECT_GE(waited.elapsed(), 3000 + 2000);
    }
}

TEST_F(PostRequestTest, aReplyThatKeepsArrivingIsNeverCutOff) {
    // A slow link: with a time-out of 1 s, data keeps arriving for 5 s.
    const QByteArray body = "00\r\n" + everyByteValue(8);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        m_server.trickle("/api/listmailings.php", {body, 21, 250ms, announced});

        EXPECT_EQ(post("/api/listmailings.php", 1, false), body);
    }
}

TEST_F(PostRequestTest, theTransferTimeOutEndsASilentRequestAsAFailure) {
    m_server.stayQuiet("/api/listmailings.php");

    EXPECT_EQ(post("/api/listmailings.php", 1, true), "");
    EXPECT_EQ(post("/api/listmailings.php", 1, false),
              "ALERT=The transfer timed out: nothing arrived for 1 s (4)");
}

TEST_F(PostRequestTest, aBodyThatStopsArrivingTimesOutAsAFailure) {
    // Half of the announced length, then nothing while the connection stays open.
    m_server.trickle("/api/getmailingrecipients.php",
                     {"00\r\n" + QByteArray(8000, 'x'), 1, 0ms, true, 16000, false});

    EXPECT_EQ(post("/api/getmailingrecipients.php", 1, true), "");
    EXPECT_EQ(post("/api/getmailingrecipients.php", 1, false),
              "ALERT=The transfer timed out: nothing arrived for 1 s (4)");
}

TEST_F(PostRequestTest, aRequestInheritsNothingFromTheOneBefore) {
    m_server.stayQuiet("/api/listmailings.php");
    m_server.answer("/api/getmailingrecipients.php", "00\r\n1\r\na@example.com", 200, 300ms);

    ASSERT_EQ(post("/api/listmailings.php", 0), "Timeout");
    EXPECT_FALSE(requestPending());
    // A finished flag or "Timeout" left over from the first call would end this one at once.
    EXPECT_EQ(post("/api/getmailingrecipients.php"), "00\r\n1\r\na@example.com");
}

TEST_F(PostRequestTest, aNestedCallIsRefusedAndTheOuterCallGetsItsOwnReply) {
    m_server.answer("/api/listmailings.php", "00\r\nouter", 200, 300ms);
    m_server.answer("/api/getmailingrecipients.php", "00\r\ninner");
    QByteArray nestedReply = "not called";
    bool pendingDuringWait = false;
    // A click handled while the outer call waits.
    QTimer click;
    click.setSingleShot(true);
    QObject::connect(&click, &QTimer::timeout, [&] {
        pendingDuringWait = requestPending();
        nestedReply = post("/api/getmailingrecipients.php");
    });
    click.start(50ms);

    EXPECT_EQ(post("/api/listmailings.php"), "00\r\nouter");

    EXPECT_TRUE(pendingDuringWait);
    EXPECT_EQ(nestedReply, "");
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests()[0].path, "/api/listmailings.php");
    EXPECT_FALSE(requestPending());
}

TEST_F(PostRequestTest, abortingEndsTheWaitAsAFailedTransfer) {
    m_server.stayQuiet("/api/listmailings.php");
    QTimer windowClosed;
    windowClosed.setSingleShot(true);
    QObject::connect(&windowClosed, &QTimer::timeout, [] { abortPendingRequest(); });
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        windowClosed.start(100ms);
        // Time-out 0: without the abort only the watchdog would end this, with "Timeout".
        const QByteArray reply = post("/api/listmailings.php", 0, quiet);
        EXPECT_EQ(reply, quiet ? "" : "ALERT=Operation canceled (5)");
        EXPECT_FALSE(requestPending());
    }
}

} // namespace

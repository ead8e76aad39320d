// Timing races that a real server cannot produce on demand, played with a scripted transfer.
#include "transport/frminternet.h"

#include "tests/support/capturedlog.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <numeric>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records what frmInternet asks of it and serves body from memory. It emits signals only when a
// test calls report or arrive, so each test chooses exactly when and in what order events happen.
class ScriptedTransfer : public TransferComponent {
public:
    void setRequestTimeout(qint32 seconds) override { requestTimeout = seconds; }
    void setMaximumBodySize(qint64 bytes) override { maximumBodySize = bytes; }
    void execute(const QString& url, const QString& verb, const QByteArray& query,
                 const QString& headerText) override {
        executed = {url, verb, headerText};
        sentBody = query;
    }
    // Serves at most min(maxSize, pieceLimit) bytes and removes them from body, then calls onRead
    // with the count of reads so far. For example, 2500 bytes with pieceLimit 1024 gives 1024,
    // 1024, 452, then 0.
    QByteArray getChunk(int maxSize) override {
        requestedSizes.push_back(maxSize);
        const QByteArray piece = body.left(std::min(maxSize, pieceLimit));
        body.remove(0, piece.size());
        pieceSizes.push_back(int(piece.size()));
        // Runs after the piece is taken but before it is returned, so a test can act in the middle
        // of collection.
        if (onRead)
            onRead(int(pieceSizes.size()));
        return piece;
    }
    // Together with responseCode this makes up the alert text "Cannot connect (-12029)" that the
    // tests expect.
    QString responseInfo() const override { return QStringLiteral("Cannot connect"); }
    qint32 responseCode() const override { return -12029; }
    void abort() override { aborted = true; }

    void report(int state) { emit stateChanged(state); }
    void arrive(qint64 received, qint64 total) { emit bodyProgress(received, total); }

    // -1 means frmInternet never set it.
    qint32 requestTimeout = -1;
    qint64 maximumBodySize = -1;
    QStringList executed;
    QByteArray sentBody;
    QByteArray body;
    // A transfer may hand out less than it is asked for.
    int pieceLimit = INT_MAX;
    std::vector<int> requestedSizes;
    std::vector<int> pieceSizes;
    std::function<void(int read)> onRead;
    bool aborted = false;
};

class FrmInternetTest : public ::testing::Test {
protected:
    // Created first and handed to m_window, which owns it. The raw pointer stays usable for as
    // long as m_window lives.
    ScriptedTransfer* m_transfer = new ScriptedTransfer;
    frmInternet m_window{std::unique_ptr<TransferComponent>(m_transfer)};
};

TEST_F(FrmInternetTest, queryStartsAFormPostAndArmsTheWatchdog) {
    m_window.Query("http://127.0.0.1:1/api/listmailings.php", "l=a&p=b", 30, true);

    EXPECT_EQ(m_transfer->executed,
              QStringList({"http://127.0.0.1:1/api/listmailings.php", "POST",
                           "Content-Type: application/x-www-form-urlencoded"}));
    EXPECT_EQ(m_transfer->sentBody, "l=a&p=b");
    EXPECT_EQ(m_transfer->requestTimeout, 30);
    // qint64(1) << 30 is 1 GiB, the body bound used when setReplyLimit was never called.
    EXPECT_EQ(m_transfer->maximumBodySize, qint64(1) << 30);
    // The 30 s transfer time-out plus 2 s, in milliseconds.
    EXPECT_EQ(m_window.watchdog().interval(), 32000);
    EXPECT_EQ(m_window.watchdog().timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(m_window.watchdog().isActive());
    EXPECT_FALSE(m_window.Done());
}

TEST_F(FrmInternetTest, dataReceivedRearmsTheWatchdogAndIsPassedOn) {
    std::vector<std::pair<qint64, qint64>> progress;
    QObject::connect(&m_window, &frmInternet::progress, [&](qint64 received, qint64 total) {
        progress.push_back({received, total});
    });
    m_window.setReplyLimit(1024);
    // A time-out of 0 gives a 2000 ms watchdog, as the WatchdogInterval table shows.
    m_window.Query("http://127.0.0.1:1/", "", 0, true);
    ASSERT_EQ(m_transfer->maximumBodySize, 1024);
    // Half of the 2 s watchdog passes without data.
    QThread::msleep(1000);
    ASSERT_LE(m_window.watchdog().remainingTime(), 1000);

    m_transfer->arrive(10, -1);
    // More than 1500 ms left after 1000 had passed shows the watchdog was restarted at the full
    // 2000 ms.
    EXPECT_GT(m_window.watchdog().remainingTime(), 1500);
    m_transfer->arrive(20, 30);
    // Progress passes through unchanged, including a total of -1.
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{10, -1}, {20, 30}}));
}

struct WatchdogCase {
    int timeout;
    qint32 transferTimeout;
    int intervalMs;
};

void PrintTo(const WatchdogCase& watchdogCase, std::ostream* out) {
    *out << "time-out " << watchdogCase.timeout;
}

class WatchdogInterval : public FrmInternetTest,
                         public ::testing::WithParamInterface<WatchdogCase> {};

TEST_P(WatchdogInterval, isTheTimeOutPlusTwoSecondsWithoutOverflow) {
    m_window.Query("http://127.0.0.1:1/", "", GetParam().timeout, true);

    EXPECT_EQ(m_transfer->requestTimeout, GetParam().transferTimeout);
    EXPECT_EQ(m_window.watchdog().interval(), GetParam().intervalMs);
}

// For example, 32767 s gives 32767000 + 2000 = 32769000 ms. INT_MAX stays at INT_MAX instead of
// overflowing, and -5 is treated like 0.
INSTANTIATE_TEST_SUITE_P(
    Timeouts, WatchdogInterval,
    ::testing::Values(WatchdogCase{0, 0, 2000}, WatchdogCase{30, 30, 32000},
                      WatchdogCase{31, 31, 33000}, WatchdogCase{32767, 32767, 32769000},
                      WatchdogCase{INT_MAX, INT_MAX, INT_MAX}, WatchdogCase{-5, 0, 2000}),
    [](const auto& info) {
        const int timeout = info.param.timeout;
        // Names such as minus5, since a name cannot hold a minus sign.
        return (timeout < 0 ? "minus" : "") + std::to_string(std::abs(timeout));
    });

struct PiecesCase {
    int size;
    int pieceLimit;
    std::vector<int> pieceSizes;
};

void PrintTo(const PiecesCase& piecesCase, std::ostream* out) {
    *out << piecesCase.size << " bytes in pieces of at most " << piecesCase.pieceLimit;
}

class BodyCollection : public FrmInternetTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(BodyCollection, readsPiecesUntilAnEmptyOneAndHandlesEventsBetweenThem) {
    const auto& [size, pieceLimit, expectedPieces] = GetParam();
    // Bytes follow i % 251, so a piece that is dropped, repeated or out of order changes the
    // result.
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char(i % 251);
    m_transfer->body = body;
    m_transfer->pieceLimit = pieceLimit;
    // Each read posts an event; it must have been handled by the next read.
    int handled = 0;
    std::vector<int> handledBeforeRead;
    // Each read records how many queued events have run, then queues one more. The expected 0, 1,
    // 2, … shows events are handled between reads.
    m_transfer->onRead = [&](int) {
        handledBeforeRead.push_back(handled);
        QMetaObject::invokeMethod(
            qApp, [&] { ++handled; }, Qt::QueuedConnection);
    };
    m_window.Query("http://127.0.0.1:1/", "", 30, true);

    // Collection happens inside this call, so everything below sees its result.
    m_transfer->report(TransferComponent::StateResponseCompleted);

    EXPECT_EQ(m_transfer->pieceSizes, expectedPieces);
    EXPECT_EQ(m_transfer->requestedSizes,
              std::vector<int>(expectedPieces.size(), frmInternet::kPieceSize));
    std::vector<int> expectedHandled(expectedPieces.size());
    std::iota(expectedHandled.begin(), expectedHandled.end(), 0);
    EXPECT_EQ(handledBeforeRead, expectedHandled);
    EXPECT_TRUE(m_window.Done());
    EXPECT_EQ(m_window.Response(), body);
}

// Collection stops at an empty piece; an empty body is read twice, both reads empty.
INSTANTIATE_TEST_SUITE_P(Sizes, BodyCollection,
                         ::testing::Values(PiecesCase{0, INT_MAX, {0, 0}},
                                           PiecesCase{2500, INT_MAX, {2500, 0}},
                                           PiecesCase{1024, 1024, {1024, 0}},
                                           PiecesCase{2500, 1024, {1024, 1024, 452, 0}}),
                         [](const auto& info) {
                             const int limit = info.param.pieceLimit;
                             return std::to_string(info.param.size) + "bytesIn" +
                                    (limit == INT_MAX ? std::string("OnePiece")
                                                      : "PiecesOf" + std::to_string(limit));
                         });

// Two things end a request; whichever was handled last before PostRequest looks decides the reply.
enum class Event { Completion, Error, Expiry };

struct RaceCase {
    const char* name;
    std::vector<Event> events;
    bool quiet;
    QByteArray reply;
};

void PrintTo(const RaceCase& raceCase, std::ostream* out) {
    *out << raceCase.name;
}

class EndingOrder : public FrmInternetTest, public ::testing::WithParamInterface<RaceCase> {};

// Events are applied in the listed order, each handled in full before the next.
TEST_P(EndingOrder, theLastEndingHandledDecidesTheReply) {
    m_transfer->body = "00\r\nbody";
    m_window.Query("http://127.0.0.1:1/", "", 30, GetParam().quiet);

    for (const Event event : GetParam().events) {
        switch (event) {
        case Event::Completion:
            m_transfer->report(TransferComponent::StateResponseCompleted);
            break;
        case Event::Error:
            m_transfer->report(TransferComponent::StateError);
            break;
        case Event::Expiry:
            // Called directly instead of waiting for the real watchdog to run out.
            m_window.onTimer1Expired();
            break;
        }
    }

    EXPECT_TRUE(m_window.Done());
    EXPECT_EQ(m_window.Response(), GetParam().reply);
}

// An expiry gives "Timeout". A later completion or alert replaces it, but a quiet error leaves it.
INSTANTIATE_TEST_SUITE_P(
    Races, EndingOrder,
    ::testing::Values(
        RaceCase{"errorQuiet", {Event::Error}, true, ""},
        RaceCase{"errorAlert", {Event::Error}, false, "ALERT=Cannot connect (-12029)"},
        RaceCase{"expiry", {Event::Expiry}, true, "Timeout"},
        RaceCase{"completionAfterExpiry", {Event::Expiry, Event::Completion}, true, "00\r\nbody"},
        RaceCase{"expiryAfterCompletion", {Event::Completion, Event::Expiry}, true, "Timeout"},
        RaceCase{"quietErrorAfterExpiry", {Event::Expiry, Event::Error}, true, "Timeout"},
        RaceCase{"alertAfterExpiry",
                 {Event::Expiry, Event::Error},
                 false,
                 "ALERT=Cannot connect (-12029)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmInternetTest, anExpiryDuringCollectionStillReturnsTheBody) {
    m_transfer->body = QByteArray(2500, 'r');
    m_transfer->pieceLimit = 1024;
    // The watchdog fires in the middle of collection, between the first and second piece.
    m_transfer->onRead = [&](int read) {
        if (read == 2)
            m_window.onTimer1Expired();
    };
    m_window.Query("http://127.0.0.1:1/", "", 30, true);

    m_transfer->report(TransferComponent::StateResponseCompleted);

    // The whole body still comes back, and the watchdog is left stopped.
    EXPECT_EQ(m_window.Response(), QByteArray(2500, 'r'));
    EXPECT_FALSE(m_window.watchdog().isActive());
}

TEST_F(FrmInternetTest, anAbortDuringCollectionGivesNoPartialBody) {
    m_transfer->body = QByteArray(2500, 'r');
    m_transfer->pieceLimit = 1024;
    m_transfer->onRead = [&](int read) {
        // An abort between pieces discards what was collected.
        if (read == 2)
            m_window.Abort();
    };
    m_window.Query("http://127.0.0.1:1/", "", 30, true);

    m_transfer->report(TransferComponent::StateResponseCompleted);

    EXPECT_TRUE(m_transfer->aborted);
    EXPECT_TRUE(m_window.Done());
    EXPECT_EQ(m_window.Response(), "");
}

TEST_F(FrmInternetTest, runningOutOfMemoryWhileCollectingIsAFailureWithItsCauseLogged) {
    m_transfer->body = QByteArray(2500, 'r');
    m_transfer->pieceLimit = 1024;
    // Throwing from the second read makes collection fail part way.
    m_transfer->onRead = [](int read) {
        if (read == 2)
            throw std::bad_alloc();
    };
    m_window.Query("http://127.0.0.1:1/", "", 30, false);
    // Created after Query, so it only holds what is logged during collection.
    CapturedLog log;

    m_transfer->report(TransferComponent::StateResponseCompleted);

    EXPECT_TRUE(m_window.Done());
    // The failure is reported with the transfer's info and code because quiet mode is off.
    EXPECT_EQ(m_window.Response(), "ALERT=Cannot connect (-12029)");
    EXPECT_TRUE(warned(log.lines, "veltrano.transport", "not enough memory"));
}

TEST_F(FrmInternetTest, nothingReportedAfterAnAbortReplacesItsReply) {
    m_transfer->body = "00\r\nbody";
    m_window.Query("http://127.0.0.1:1/", "", 30, false);

    // The abort's alert is set before the late completion arrives.
    m_window.Abort();
    m_transfer->report(TransferComponent::StateResponseCompleted);

    EXPECT_TRUE(m_transfer->aborted);
    // The completion arriving after the abort does not replace the alert.
    EXPECT_EQ(m_window.Response(), "ALERT=Cannot connect (-12029)");
}

// The watchdog may fire in the same round of events as the abort, before PostRequest looks.
TEST_F(FrmInternetTest, anExpiryAfterAnAbortLeavesItsReply) {
    m_window.Query("http://127.0.0.1:1/", "", 30, false);

    m_window.Abort();
    // The expiry comes after the abort but must not replace its alert with "Timeout".
    m_window.onTimer1Expired();

    EXPECT_EQ(m_window.Response(), "ALERT=Cannot connect (-12029)");
}

} // namespace

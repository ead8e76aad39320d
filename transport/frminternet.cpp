#include "transport/frminternet.h"

#include "transport/networktransfer.h"
#include "transport/transportlog.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr qint64 WatchdogGraceMs = 2000;

int watchdogIntervalMs(int timeoutSeconds) {
    const qint64 interval = qint64(timeoutSeconds) * 1000 + WatchdogGraceMs;
    return int(std::min<qint64>(interval, std::numeric_limits<int>::max()));
}

} // namespace

frmInternet::frmInternet(std::unique_ptr<TransferComponent> transfer, QObject* parent)
    : QObject(parent)
    , Inet1(transfer ? transfer.release() : new NetworkTransfer) {
    Inet1->setParent(this);
    connect(Inet1, &TransferComponent::stateChanged, this, &frmInternet::onInet1StateChanged);
    connect(Inet1, &TransferComponent::bodyProgress, this, &frmInternet::onInet1Progress);
    // A coarse timer may fire up to 5 % early.
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &frmInternet::onTimer1Expired);
}

void frmInternet::setReplyLimit(qint64 bytes) {
    replyLimit = bytes;
}

void frmInternet::Query(const QString& URL, const QByteArray& Query, int Timeout, bool NoErrors) {
    const int timeout = std::max(Timeout, 0);
    timeoutSeconds = timeout;
    bDone = false;
    bQuiet = NoErrors;
    sResponse.clear();
    Inet1->setRequestTimeout(timeout);
    Inet1->setMaximumBodySize(replyLimit);
    Timer1.start(watchdogIntervalMs(timeout));
    Inet1->execute(URL, QStringLiteral("POST"), Query,
                   QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
}

void frmInternet::Abort() {
    bAborted = true;
    Inet1->abort();
    recordError();
}

void frmInternet::onInet1StateChanged(int state) {
    if (bAborted)
        return;
    if (state == TransferComponent::StateError)
        recordError();
    else if (state == TransferComponent::StateResponseCompleted)
        collectResponse();
}

// The watchdog counts from the last data received, so a reply that keeps arriving is never cut
// off; a service that sends nothing at all still ends after the time-out + 2 s.
void frmInternet::onInet1Progress(qint64 received, qint64 total) {
    if (Timer1.isActive())
        Timer1.start();
    emit progress(received, total);
}

void frmInternet::onTimer1Expired() {
    Timer1.stop();
    qCWarning(lcTransport) << "No answer within the time-out of" << timeoutSeconds
                           << "s and its grace; the request is given up";
    sResponse = QByteArrayLiteral("Timeout");
    markDone();
}

void frmInternet::recordError() {
    if (!bQuiet) {
        sResponse = "ALERT=" + Inet1->responseInfo().toUtf8() + " (" +
                    QByteArray::number(Inet1->responseCode()) + ")";
    }
    markDone();
}

void frmInternet::collectResponse() {
    try {
        collectPieces();
    } catch (const std::bad_alloc&) {
        // A reply too large to hold ends like a failed transfer, never as a cut-off body.
        recordError();
    }
}

// Events are handled between pieces so the window stays usable while the reply is taken; the
// watchdog or an abort may therefore run in the middle of the collection. The first piece becomes
// the collected reply itself, so a body that comes in one piece is never copied.
void frmInternet::collectPieces() {
    QByteArray collected;
    QByteArray piece = Inet1->getChunk(PieceSize);
    QCoreApplication::processEvents();
    bool finished = false;
    while (!finished && !bAborted) {
        collected.append(piece);
        piece = Inet1->getChunk(PieceSize);
        QCoreApplication::processEvents();
        finished = piece.isEmpty();
    }
    if (bAborted)
        return;
    sResponse = collected;
    markDone();
}

void frmInternet::markDone() {
    bDone = true;
    emit finished();
}

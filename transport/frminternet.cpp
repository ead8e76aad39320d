#include "transport/frminternet.h"

#include "transport/networktransfer.h"
#include "transport/transportlog.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr qint64 kWatchdogGraceMs = 2000;

int watchdogIntervalMs(int timeoutSeconds) {
    const qint64 interval = qint64(timeoutSeconds) * 1000 + kWatchdogGraceMs;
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
    m_replyLimit = bytes;
}

void frmInternet::Query(const QString& URL, const QByteArray& Query, int Timeout, bool NoErrors) {
    const int timeout = std::max(Timeout, 0);
    m_timeoutSeconds = timeout;
    m_done = false;
    m_quiet = NoErrors;
    m_response.clear();
    m_bodyReceived = 0;
    m_started.start();
    Inet1->setRequestTimeout(timeout);
    Inet1->setMaximumBodySize(m_replyLimit);
    Timer1.start(watchdogIntervalMs(timeout));
    Inet1->execute(URL, QStringLiteral("POST"), Query,
                   QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
}

void frmInternet::Abort(bool logged) {
    m_abortLogged = logged;
    Inet1->abort();
    settle(Ending::Aborted);
}

void frmInternet::onInet1StateChanged(int state) {
    if (state == TransferComponent::StateError)
        settle(Ending::Failed);
    else if (state == TransferComponent::StateResponseCompleted)
        takeBody();
}

// The watchdog counts from the last data received, so a reply that keeps arriving is never cut
// off; a service that sends nothing at all still ends after the time-out + 2 s.
void frmInternet::onInet1Progress(qint64 received, qint64 total) {
    m_bodyReceived = received;
    if (Timer1.isActive())
        Timer1.start();
    emit progress(received, total);
}

void frmInternet::onTimer1Expired() {
    settle(Ending::TimedOut);
}

void frmInternet::takeBody() {
    QByteArray body;
    try {
        body = collectBody();
    } catch (const std::bad_alloc&) {
        settle(Ending::OutOfMemory);
        return;
    }
    settle(Ending::Completed, std::move(body));
}

// Events are handled between pieces so the window stays usable while the reply is taken; the
// watchdog or an abort may therefore be settled in the middle of the collection, which an abort
// also cuts short. The first piece becomes the collected body itself, so a body that comes in one
// piece is never copied.
QByteArray frmInternet::collectBody() {
    QByteArray collected;
    QByteArray piece = Inet1->getChunk(kPieceSize);
    QCoreApplication::processEvents();
    bool usedUp = false;
    while (!usedUp && !m_aborted) {
        collected.append(piece);
        piece = Inet1->getChunk(kPieceSize);
        QCoreApplication::processEvents();
        usedUp = piece.isEmpty();
    }
    return collected;
}

// Every ending of the request is settled here, in the order the events arrive, and the last one
// settled before PostRequest takes the reply decides it: a completion collected while the
// watchdog fired still returns its body. An abort is final.
void frmInternet::settle(Ending ending, QByteArray body) {
    if (m_aborted)
        return;
    switch (ending) {
    case Ending::Completed:
        m_response = std::move(body);
        break;
    case Ending::TimedOut:
        Timer1.stop();
        qCWarning(lcTransport).noquote()
            << QStringLiteral("No answer within the time-out of %1 s and its grace; the request is "
                              "given up %2")
                   .arg(QString::number(m_timeoutSeconds), howFarItGot());
        m_response = QByteArrayLiteral("Timeout");
        break;
    case Ending::Failed:
        recordFailure();
        break;
    case Ending::OutOfMemory:
        // A reply too large to hold ends like a failed transfer, never as a cut-off body.
        qCWarning(lcTransport) << "There is not enough memory to take the response";
        recordFailure();
        break;
    case Ending::Aborted:
        m_aborted = true;
        Timer1.stop();
        if (m_abortLogged)
            qCWarning(lcTransport).noquote() << "The request was cancelled" << howFarItGot();
        recordFailure();
        break;
    }
    m_done = true;
    emit finished();
}

// A quiet request leaves the reply as it was.
void frmInternet::recordFailure() {
    if (!m_quiet) {
        m_response = "ALERT=" + Inet1->responseInfo().toUtf8() + " (" +
                     QByteArray::number(Inet1->responseCode()) + ")";
    }
}

QString frmInternet::howFarItGot() const {
    return QStringLiteral("after %1 bytes of the reply in %2 s")
        .arg(QString::number(m_bodyReceived),
             QString::number(m_started.elapsed() / 1000.0, 'f', 1));
}

#include "transport/networktransfer.h"

#include "memory/largebuffer.h"
#include "transport/processreadbytes.h"
#include "transport/sharednetworkmanager.h"
#include "transport/transportlog.h"

#include <QNetworkRequest>
#include <QSslError>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

std::optional<int> httpStatus(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

// Qt reports a status of 400 or more as an error of its own, and only once the whole response is
// in; it numbers the failures of the connection itself (closed, reset, timed out, aborted) below
// 100. Any other error on a lower status means the transfer broke off too.
bool transferBrokeOff(QNetworkReply::NetworkError error, int status) {
    return error != QNetworkReply::NoError &&
           (status < 400 || error <= QNetworkReply::UnknownNetworkError);
}

// An HTTP response arrived when the reply carries a final status, whatever that status is.
bool receivedWholeResponse(const QNetworkReply& reply) {
    const std::optional<int> status = httpStatus(reply);
    return status && *status >= 200 && !transferBrokeOff(reply.error(), *status);
}

// 1xx, 204 and 304 end with their head; a Content-Length on them describes something else.
bool carriesNoBody(int status) {
    return status < 200 || status == 204 || status == 304;
}

// The length the response announced, or nothing; Qt joins repeated Content-Length headers with
// commas. Several lengths count only when they agree.
std::optional<qint64> announcedBodySize(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length"))
        return std::nullopt;
    std::optional<qint64> agreed;
    for (const QByteArray& value : reply.rawHeader("Content-Length").split(',')) {
        bool isNumber = false;
        const QByteArray digits = value.trimmed();
        const qint64 length = digits.toLongLong(&isNumber);
        if (!isNumber || digits.front() < '0' || digits.front() > '9' ||
            (agreed && *agreed != length))
            return std::nullopt;
        agreed = length;
    }
    return agreed;
}

// HTTP/1.1 makes a response whose lengths disagree, or are no number, a failed one; one with a
// length besides a transfer coding is to be handled as an error too.
bool lengthIsBad(const QNetworkReply& reply) {
    return reply.hasRawHeader("Content-Length") &&
           (!announcedBodySize(reply) || reply.hasRawHeader("Transfer-Encoding"));
}

// How much of the body Qt may hold for us before it stops reading from the connection.
constexpr qint64 kReadBufferSize = qint64(1024) * 1024;

// What a service may send besides a body at the bound: its head, and the framing of a chunked
// body in pieces of a few kilobytes.
qint64 allowanceBesidesTheBody(qint64 bound) {
    return bound / 16 + (qint64(1) << 20);
}

// The most the process may read before the head of the response is in: heads and interim answers
// are a few kilobytes, and the first request may also load the system's certificates.
constexpr qint64 kMostBeforeTheHead = qint64(4) << 20;

// How often the bytes read are looked at, so that what Qt takes in without handing on stays
// within a few megabytes of the bound.
constexpr int kReadWatchIntervalMs = 100;

// Handing the pages of a body near the bound back to the system takes more than half a second;
// another thread does it, so that the window does not wait for it.
void releaseElsewhere(QByteArray buffer) {
    if (buffer.capacity() == 0)
        return;
    QThreadPool::globalInstance()->start(
        [buffer = std::move(buffer)]() mutable { buffer = QByteArray(); });
}

int millisecondsOf(qint32 seconds) {
    const qint64 milliseconds = std::max<qint64>(seconds, 0) * 1000;
    return int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max()));
}

// "Name: value" lines separated by CR LF, as the request headers are given.
void addHeaders(QNetworkRequest& request, const QString& headers) {
    for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        request.setRawHeader(line.left(colon).trimmed().toLatin1(),
                             line.mid(colon + 1).trimmed().toLatin1());
    }
}

// Where the request went, without anything a URL might carry besides the address.
QString addressOf(const QNetworkReply& reply) {
    return reply.url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery |
                                       QUrl::RemoveFragment);
}

void logTlsErrors(const QNetworkReply& reply, const QList<QSslError>& errors) {
    for (const QSslError& error : errors)
        qCWarning(lcTransport).noquote()
            << "TLS error with" << addressOf(reply) << "-" << error.errorString();
}

} // namespace

NetworkTransfer::NetworkTransfer(QObject* parent)
    : TransferComponent(parent) {
    // Qt's own transfer time-out uses a coarse timer, which may end a transfer early.
    m_stallTimer.setTimerType(Qt::PreciseTimer);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { fail(Failure::TimedOut); });
    m_readWatch.setInterval(kReadWatchIntervalMs);
    connect(&m_readWatch, &QTimer::timeout, this, &NetworkTransfer::checkBytesRead);
}

void NetworkTransfer::setRequestTimeout(qint32 seconds) {
    m_timeoutSeconds = seconds;
}

void NetworkTransfer::setMaximumBodySize(qint64 bytes) {
    m_maximumBodySize = std::max<qint64>(bytes, 0);
}

void NetworkTransfer::execute(const QString& url, const QString& verb, const QByteArray& body,
                              const QString& headers) {
    QNetworkRequest request{QUrl(url)};
    // A redirect is a response like any other; following it would turn the POST into a GET.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Qt's own gzip decoding takes tens of seconds on a reply of tens of megabytes.
    request.setRawHeader("Accept-Encoding", "identity");
    // The manager serves every request: nothing of one, connection or cookie, reaches the next.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Read straight from a body that cannot be read twice, so the request is never sent again.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    addHeaders(request, headers);
    m_received.clear();
    m_handedOut = 0;
    m_bodyBytes = 0;
    m_headArrived = false;
    m_failure = Failure::None;
    m_started.start();
    m_readAtStart = bytesReadByProcess();
    if (m_readAtStart >= 0)
        m_readWatch.start();
    m_upload = new OneTimeUpload(body);
    m_reply.reset(sharedNetworkManager().sendCustomRequest(request, verb.toLatin1(), m_upload));
    m_upload->setParent(m_reply.get());
    limitReadBuffer();
    connect(m_reply.get(), &QNetworkReply::socketStartedConnecting, this,
            &NetworkTransfer::limitReadBuffer);
    connect(m_reply.get(), &QNetworkReply::metaDataChanged, this,
            &NetworkTransfer::checkAnnouncedSize);
    connect(m_reply.get(), &QNetworkReply::readyRead, this, &NetworkTransfer::takeArrivedData);
    connect(m_reply.get(), &QNetworkReply::uploadProgress, this,
            &NetworkTransfer::restartStallTimer);
    connect(
        m_reply.get(), &QNetworkReply::sslErrors, this,
        [reply = m_reply.get()](const QList<QSslError>& errors) { logTlsErrors(*reply, errors); });
    // Queued, because some failures finish the reply inside sendCustomRequest() or abort().
    connect(m_reply.get(), &QNetworkReply::finished, this, &NetworkTransfer::reportOutcome,
            Qt::QueuedConnection);
    m_stallTimer.stop();
    restartStallTimer();
}

// Only a transfer that stalls ends by the time-out; 0 means none.
void NetworkTransfer::restartStallTimer() {
    if (m_timeoutSeconds > 0 && m_failure == Failure::None)
        m_stallTimer.start(millisecondsOf(m_timeoutSeconds));
}

// Without a bound, Qt's network thread reads as fast as the peer sends and buffers it all. Qt
// passes the bound on to that thread only once the request is under way there, and drops it when
// set before; so it is set again when the connection starts, before any of the response arrives.
void NetworkTransfer::limitReadBuffer() {
    m_reply->setReadBufferSize(kReadBufferSize);
}

// Head and framing included; -1 where the system does not tell.
qint64 NetworkTransfer::bytesReadSinceStart() const {
    return m_readAtStart < 0 ? -1 : bytesReadByProcess() - m_readAtStart;
}

// The bound counts what arrived, whatever the head announced and whatever Qt made of it.
void NetworkTransfer::checkBytesRead() {
    if (m_failure != Failure::None || m_readAtStart < 0)
        return;
    const qint64 read = bytesReadSinceStart();
    if (!m_headArrived && read > kMostBeforeTheHead)
        fail(Failure::HeadTooLarge);
    else if (read > m_maximumBodySize + allowanceBesidesTheBody(m_maximumBodySize))
        fail(Failure::TooLarge);
}

void NetworkTransfer::checkAnnouncedSize() {
    m_headArrived = true;
    limitReadBuffer();
    if (m_upload)
        m_upload->answerBegun();
    if (lengthIsBad(*m_reply)) {
        fail(Failure::BadLength);
        return;
    }
    const std::optional<qint64> announced = announcedBodySize(*m_reply);
    if (announced && *announced > m_maximumBodySize) {
        fail(Failure::TooLarge);
        return;
    }
    restartStallTimer();
    emit bodyProgress(m_received.size(), announced.value_or(-1));
}

// Taking the data as it arrives lets the network buffers be freed and reused at once, instead of
// holding a large body twice.
void NetworkTransfer::takeArrivedData() {
    // Nothing is there after an abort either, when the reply is already closed.
    const qint64 arrived = m_reply->bytesAvailable();
    if (arrived <= 0 || m_failure != Failure::None)
        return;
    m_bodyBytes += arrived;
    if (arrived > m_maximumBodySize - m_received.size()) {
        fail(Failure::TooLarge);
        return;
    }
    try {
        append(arrived);
    } catch (const std::bad_alloc&) {
        // A body too large to hold ends as a failed transfer, never as a cut-off one.
        fail(Failure::NoMemory);
        return;
    }
    restartStallTimer();
    emit bodyProgress(m_received.size(), announcedBodySize(*m_reply).value_or(-1));
}

void NetworkTransfer::append(qint64 arrived) {
    const qsizetype size = m_received.size();
    if (size + arrived > m_received.capacity())
        makeRoomFor(size + arrived);
    m_received.resize(size + arrived);
    const qint64 read = m_reply->read(m_received.data() + size, arrived);
    m_received.resize(size + std::max<qint64>(read, 0));
}

// A body that announced its length gets room for all of it at once (the bound was checked
// against the announcement), so it never grows: room not yet filled costs no memory, and its huge
// pages stay. Any other body grows by doubling, which keeps the copying to about its size in all;
// large blocks grow in place, since the system remaps them instead of copying.
void NetworkTransfer::makeRoomFor(qsizetype size) {
    const qint64 announced = announcedBodySize(*m_reply).value_or(0);
    if (m_received.isEmpty() && announced >= size)
        reserveLargeBuffer(m_received, announced);
    else
        m_received.reserve(std::max(size, std::min(2 * m_received.capacity(), m_maximumBodySize)));
}

void NetworkTransfer::stopWatching() {
    m_stallTimer.stop();
    m_readWatch.stop();
}

void NetworkTransfer::fail(Failure reason) {
    m_failure = reason;
    stopWatching();
    releaseElsewhere(std::exchange(m_received, QByteArray()));
    m_handedOut = 0;
    if (m_reply->isRunning())
        m_reply->abort();
}

// QNetworkAccessManager may take a connection closed early for the end of a body that announced
// a length of 2 GB or more, so the length received is checked against the one announced.
bool NetworkTransfer::bodyCutShort() const {
    const std::optional<qint64> announced = announcedBodySize(*m_reply);
    return announced && m_received.size() < *announced &&
           !carriesNoBody(httpStatus(*m_reply).value_or(0));
}

// Decides once, when the reply has finished, how the transfer ended; every failure found on the
// way went through fail().
void NetworkTransfer::reportOutcome() {
    takeArrivedData();
    stopWatching();
    if (m_failure == Failure::None && receivedWholeResponse(*m_reply) && bodyCutShort())
        fail(Failure::CutShort);
    const bool whole = m_failure == Failure::None && receivedWholeResponse(*m_reply);
    logOutcome(whole);
    emit stateChanged(whole ? StateResponseCompleted : StateError);
}

// The Qt error and the HTTP status, which the window sums up as a generic text.
void NetworkTransfer::logOutcome(bool whole) const {
    const std::optional<int> status = httpStatus(*m_reply);
    const QString statusText =
        status ? QStringLiteral("HTTP status %1").arg(*status) : QStringLiteral("no HTTP status");
    if (!whole) {
        qCWarning(lcTransport).noquote()
            << QStringLiteral("Transfer to %1 failed after %2 bytes of the reply (%3 bytes read by "
                              "the process meanwhile) in %4 s: %5 (Qt error %6, %7)")
                   .arg(addressOf(*m_reply), QString::number(m_bodyBytes),
                        QString::number(bytesReadSinceStart()),
                        QString::number(m_started.elapsed() / 1000.0, 'f', 1), responseInfo(),
                        QString::number(responseCode()), statusText);
    } else if (*status >= 400) {
        qCWarning(lcTransport).noquote()
            << "The service at" << addressOf(*m_reply) << "answered with" << statusText;
    }
    // Every request, for a command's --verbose.
    if (whole) {
        qCInfo(lcTransport).noquote()
            << QStringLiteral("POST %1: %2, %3 bytes in %4 s")
                   .arg(addressOf(*m_reply), statusText, QString::number(m_bodyBytes),
                        QString::number(m_started.elapsed() / 1000.0, 'f', 1));
    }
}

QByteArray NetworkTransfer::getChunk(int maxSize) {
    const qsizetype size =
        std::min<qsizetype>(std::max(maxSize, 0), m_received.size() - m_handedOut);
    // A piece that is the whole body is handed over as it is, without a copy.
    if (m_handedOut == 0 && size == m_received.size())
        return std::exchange(m_received, QByteArray());
    QByteArray piece = m_received.sliced(m_handedOut, size);
    m_handedOut += size;
    return piece;
}

QString NetworkTransfer::responseInfo() const {
    switch (m_failure) {
    case Failure::CutShort:
        return QStringLiteral("The connection closed before the whole response arrived");
    case Failure::TooLarge:
        return QStringLiteral("The response is larger than the %1 bytes the program accepts")
            .arg(m_maximumBodySize);
    case Failure::NoMemory:
        return QStringLiteral("There is not enough memory for the response");
    case Failure::TimedOut:
        return QStringLiteral("The transfer timed out: nothing arrived for %1 s")
            .arg(m_timeoutSeconds);
    case Failure::BadLength:
        return QStringLiteral("The response announced conflicting or invalid lengths");
    case Failure::HeadTooLarge:
        return QStringLiteral("More than %1 bytes arrived before the head of the response ended")
            .arg(kMostBeforeTheHead);
    case Failure::None:
        break;
    }
    if (const std::optional<int> status = m_reply ? httpStatus(*m_reply) : std::nullopt;
        status && *status < 200)
        return QStringLiteral("The service sent only an interim answer (HTTP status %1)")
            .arg(*status);
    if (m_reply && m_reply->error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection closed without an answer; the request is not sent "
                              "again");
    return m_reply ? m_reply->errorString() : QString();
}

qint32 NetworkTransfer::responseCode() const {
    switch (m_failure) {
    case Failure::CutShort:
        return QNetworkReply::RemoteHostClosedError;
    case Failure::TooLarge:
    case Failure::NoMemory:
        return QNetworkReply::UnknownContentError;
    case Failure::BadLength:
    case Failure::HeadTooLarge:
        return QNetworkReply::ProtocolFailure;
    case Failure::TimedOut:
        return QNetworkReply::TimeoutError;
    case Failure::None:
        break;
    }
    return m_reply ? qint32(m_reply->error()) : 0;
}

NetworkTransfer::~NetworkTransfer() {
    releaseElsewhere(std::exchange(m_received, QByteArray()));
}

void NetworkTransfer::abort() {
    stopWatching();
    releaseElsewhere(std::exchange(m_received, QByteArray()));
    m_handedOut = 0;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

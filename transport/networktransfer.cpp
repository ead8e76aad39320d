#include "transport/networktransfer.h"

#include "transport/largebuffer.h"

#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

// QNetworkReply reports an HTTP error status as an error of its own; such a reply still carries a
// complete response and must reach the caller as one.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

bool receivedWholeResponse(const QNetworkReply& reply) {
    return reply.error() == QNetworkReply::NoError ||
           (isHttpStatusError(reply.error()) &&
            reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

std::optional<qint64> announcedBodySize(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? std::optional(length.toLongLong()) : std::nullopt;
}

constexpr qint64 maxReservedForAnnouncedBody = qint64(1) << 30;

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

} // namespace

NetworkTransfer::NetworkTransfer(QObject* parent)
    : TransferComponent(parent) {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

void NetworkTransfer::setRequestTimeout(qint32 seconds) {
    timeoutSeconds = seconds;
}

void NetworkTransfer::execute(const QString& url, const QString& verb, const QByteArray& body,
                              const QString& headers) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(millisecondsOf(timeoutSeconds));
    // A redirect is a response like any other; following it would turn the POST into a GET.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Qt's own gzip decoding takes tens of seconds on a reply of tens of megabytes.
    request.setRawHeader("Accept-Encoding", "identity");
    addHeaders(request, headers);
    received.clear();
    handedOut = 0;
    cutShort = false;
    reply.reset(manager.sendCustomRequest(request, verb.toLatin1(), body));
    connect(reply.get(), &QNetworkReply::readyRead, this, &NetworkTransfer::takeArrivedData);
    // Queued, because some failures finish the reply inside sendCustomRequest() or abort().
    connect(reply.get(), &QNetworkReply::finished, this, &NetworkTransfer::reportOutcome,
            Qt::QueuedConnection);
}

// Taking the data as it arrives lets the network buffers be freed and reused at once, instead of
// holding a large body twice.
void NetworkTransfer::takeArrivedData() {
    // Nothing is there after an abort either, when the reply is already closed.
    const qint64 arrived = reply->bytesAvailable();
    if (arrived <= 0)
        return;
    try {
        const qsizetype size = received.size();
        if (size + arrived > received.capacity())
            makeRoomFor(size + arrived);
        received.resize(size + arrived);
        const qint64 read = reply->read(received.data() + size, arrived);
        received.resize(size + std::max<qint64>(read, 0));
    } catch (const std::bad_alloc&) {
        // A body too large to hold ends as a failed transfer, never as a cut-off one.
        received.clear();
        abort();
    }
}

// The first time, room for the whole body as far as the response announces its length; a wrong
// length ends the transfer as a failure anyway, and a large one is trusted only so far. Beyond
// that, doubling keeps the copying to about the size of the body in all.
void NetworkTransfer::makeRoomFor(qsizetype size) {
    if (received.isEmpty())
        reserveLargeBuffer(received, std::max(size, std::min(announcedBodySize(*reply).value_or(0),
                                                             maxReservedForAnnouncedBody)));
    else
        received.reserve(std::max(size, 2 * received.capacity()));
}

// QNetworkAccessManager may take a connection closed early for the end of a body that announced
// a length of 2 GB or more, so the length received is checked against the one announced.
bool NetworkTransfer::bodyCutShort() const {
    const std::optional<qint64> announced = announcedBodySize(*reply);
    return announced && received.size() < *announced;
}

void NetworkTransfer::reportOutcome() {
    takeArrivedData();
    cutShort = bodyCutShort();
    if (cutShort || !receivedWholeResponse(*reply)) {
        emit stateChanged(StateError);
        return;
    }
    emit stateChanged(StateResponseCompleted);
}

QByteArray NetworkTransfer::getChunk(int maxSize) {
    const qsizetype size = std::min<qsizetype>(std::max(maxSize, 0), received.size() - handedOut);
    // A piece that is the whole body is handed over as it is, without a copy.
    if (handedOut == 0 && size == received.size())
        return std::exchange(received, QByteArray());
    const QByteArray piece = received.sliced(handedOut, size);
    handedOut += size;
    return piece;
}

QString NetworkTransfer::responseInfo() const {
    if (cutShort)
        return QStringLiteral("The connection closed before the whole response arrived");
    return reply ? reply->errorString() : QString();
}

qint32 NetworkTransfer::responseCode() const {
    if (cutShort)
        return QNetworkReply::RemoteHostClosedError;
    return reply ? qint32(reply->error()) : 0;
}

void NetworkTransfer::abort() {
    if (reply && reply->isRunning())
        reply->abort();
}

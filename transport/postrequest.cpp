#include "transport/postrequest.h"

#include "transport/frminternet.h"

#include <QEventLoop>

#include <new>

namespace {

frmInternet* pendingWindow = nullptr;

// Marks a request as waiting for as long as it is in scope.
class PendingRequest {
public:
    explicit PendingRequest(frmInternet& window) { pendingWindow = &window; }
    ~PendingRequest() { pendingWindow = nullptr; }
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
};

QByteArray waitForReply(const QString& url, const QByteArray& body, int timeout, bool quiet,
                        qint64 replyLimit, const RequestProgressListener& onProgress) {
    frmInternet window;
    const PendingRequest pending(window);
    window.setReplyLimit(replyLimit);
    if (onProgress)
        QObject::connect(&window, &frmInternet::progress, &window, onProgress);
    QEventLoop loop;
    QObject::connect(&window, &frmInternet::finished, &loop, &QEventLoop::quit);
    window.Query(url, body, timeout, quiet);
    if (!window.Done())
        loop.exec();
    // The loop also ends when the application quits; the request then ends as a failed transfer,
    // without a word as the program ends.
    if (!window.Done())
        window.Abort(false);
    return window.Response();
}

QByteArray postOnce(const QString& url, const QByteArray& body, int timeout, bool quiet,
                    qint64 replyLimit, const RequestProgressListener& onProgress) {
    if (pendingWindow)
        return {};
    try {
        return waitForReply(url, body, timeout, quiet, replyLimit, onProgress);
    } catch (const std::bad_alloc&) {
        // Too little memory even to start: nothing was sent, and the caller sees a failed request.
        return {};
    }
}

} // namespace

QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet) {
    return PostRequest(url, body, timeout, quiet, TransferComponent::kDefaultMaximumBodySize);
}

QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet,
                       qint64 replyLimit) {
    return postOnce(url, body, timeout, quiet, replyLimit, {});
}

QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet,
                       const RequestProgressListener& onProgress) {
    return postOnce(url, body, timeout, quiet, TransferComponent::kDefaultMaximumBodySize,
                    onProgress);
}

bool requestPending() {
    return pendingWindow != nullptr;
}

void abortPendingRequest(AbortLogging logging) {
    if (pendingWindow)
        pendingWindow->Abort(logging == AbortLogging::Logged);
}

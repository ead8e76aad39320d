#include "client/serviceclient.h"

#include "client/displaytext.h"
#include "client/requestwatch.h"
#include "service/protocol.h"
#include "service/recipientexport.h"
#include "transport/postrequest.h"
#include "transport/transportlog.h"

#include <QCoreApplication>

#include <new>
#include <utility>

namespace {

using namespace VeltranoService;

// A reply that is no success: the service's own message, shown as sent, or the program's generic
// one in the user's language.
Failure serviceFailure(QByteArrayView reply) {
    const QByteArray text = serverErrorText(reply).value_or(kGenericFailureText);
    if (text == kGenericFailureText)
        return Failure::shown(QCoreApplication::translate("Service", kGenericFailureText));
    return Failure::shown(textForDisplay(text, kShownMessageLength));
}

// A reply that arrived whole but is too large to make into a list or an export text fails as one
// too large to hold fails in the transport: the generic message, and the cause in the log.
Failure tooLargeToMake() {
    const QString cause = QStringLiteral("There is not enough memory for the response");
    qCWarning(lcTransport).noquote() << cause;
    return Failure::shown(QCoreApplication::translate("Service", kGenericFailureText), cause);
}

// Ends the face's watch however the request ends.
class WatchedRequest {
public:
    explicit WatchedRequest(RequestWatch& watch)
        : m_watch(watch) {
        m_watch.requestStarts();
    }
    ~WatchedRequest() { m_watch.requestEnds(); }
    WatchedRequest(const WatchedRequest&) = delete;
    WatchedRequest& operator=(const WatchedRequest&) = delete;

private:
    RequestWatch& m_watch;
};

} // namespace

ServiceClient::ServiceClient(QByteArray serviceBaseAddress, RequestWatch& watch)
    : m_base(std::move(serviceBaseAddress))
    , m_watch(watch) {}

Outcome<Done> ServiceClient::checkSignIn(const SignIn& signIn) {
    Outcome<QByteArray> reply = postMailingListRequest(signIn);
    if (!reply.succeeded())
        return reply.failure();
    if (!isSuccessStatus(replyStatus(reply.value())))
        return serviceFailure(reply.value());
    return Done{};
}

Outcome<MailingTable> ServiceClient::loadMailings(const SignIn& signIn) {
    Outcome<QByteArray> reply = postMailingListRequest(signIn);
    if (!reply.succeeded())
        return reply.failure();
    if (!isSuccessStatus(replyStatus(reply.value())))
        return serviceFailure(reply.value());
    try {
        return parseMailingTable(std::move(reply).takeValue());
    } catch (const std::bad_alloc&) {
        return tooLargeToMake();
    }
}

Outcome<QByteArray> ServiceClient::fetchRecipients(const SignIn& signIn, QByteArrayView mailingCode,
                                                   RecipientList list) {
    Outcome<QByteArray> reply =
        post(mailingRecipientsUrl(m_base),
             mailingRecipientsBody(signIn.user, signIn.password, mailingCode, list));
    if (!reply.succeeded())
        return reply.failure();
    if (!isSuccessStatus(cleanedReplyStatus(reply.value())))
        return serviceFailure(reply.value());
    // Made in the reply's own buffer, so that a list of millions needs no second one.
    try {
        return recipientExportText(std::move(reply).takeValue());
    } catch (const std::bad_alloc&) {
        return tooLargeToMake();
    }
}

Outcome<QByteArray> ServiceClient::postMailingListRequest(const SignIn& signIn) {
    return post(listMailingsUrl(m_base), listMailingsBody(signIn.user, signIn.password));
}

Outcome<QByteArray> ServiceClient::post(const QByteArray& url, const QByteArray& body) {
    if (m_watch.cancelled())
        return Failure::cancelled();
    QByteArray reply;
    {
        const WatchedRequest watched(m_watch);
        reply = PostRequest(
            QString::fromUtf8(url), body, kRequestTimeoutSeconds, true,
            [this](qint64 received, qint64 total) { m_watch.requestProgress(received, total); });
    }
    if (m_watch.cancelled())
        return Failure::cancelled();
    return reply;
}

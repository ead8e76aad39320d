/*
 * Builds the addresses and form bodies of the two service requests and reads the status of a
 * reply. The status is the first line up to its CR, trimmed of spaces, and it means success only
 * when it is exactly "00".
 */
#include "service/protocol.h"

#include "service/leadingnumber.h"
#include "service/replylines.h"

namespace VeltranoService {

QByteArray listMailingsUrl(QByteArrayView baseAddress) {
    return baseAddress.toByteArray() + "listmailings.php";
}

QByteArray mailingRecipientsUrl(QByteArrayView baseAddress) {
    return baseAddress.toByteArray() + "getmailingrecipients.php";
}

// "a b&c" becomes "a+b%26c": the space is left unencoded and then turned into a plus.
QByteArray formEncoded(QByteArrayView value) {
    // Qt encodes all but RFC 3986's unreserved characters; only the space differs in forms.
    return value.toByteArray().toPercentEncoding(" ").replace(' ', '+');
}

QByteArray listMailingsBody(QByteArrayView user, QByteArrayView password) {
    return "l=" + formEncoded(user) + "&p=" + formEncoded(password);
}

QByteArray mailingRecipientsBody(QByteArrayView user, QByteArrayView password,
                                 QByteArrayView mailingCode, RecipientList list) {
    // The LF that a mailing code can keep from a CR LF break is removed before the code is sent.
    const QByteArray code = mailingCode.toByteArray().replace('\n', QByteArrayView());
    return listMailingsBody(user, password) + "&m=" + formEncoded(code) +
           "&t=" + QByteArray::number(static_cast<int>(list));
}

namespace {

QByteArrayView firstLine(QByteArrayView reply) {
    const qsizetype cr = reply.indexOf('\r');
    return cr < 0 ? reply : reply.first(cr);
}

} // namespace

QByteArrayView replyStatus(QByteArrayView reply) {
    return trimSpaces(firstLine(reply));
}

QByteArray cleanedReplyStatus(QByteArrayView reply) {
    return cleanedLine(firstLine(reply));
}

bool isSuccessStatus(QByteArrayView status) {
    return status == "00";
}

std::optional<QByteArray> serverErrorText(QByteArrayView reply) {
    const QByteArrayView status = replyStatus(reply);
    if (isSuccessStatus(status))
        return std::nullopt;
    // A status whose leading number is 0 or less, or which does not begin with a number, gives the
    // generic text. Otherwise the second line is used, or the status itself when the reply has
    // only one line.
    if (leadingNumberValue(status) <= 0)
        return QByteArray(kGenericFailureText);
    const ReplyLines lines(reply);
    return (lines.count() >= 2 ? trimSpaces(lines.line(2)) : status).toByteArray();
}

} // namespace VeltranoService

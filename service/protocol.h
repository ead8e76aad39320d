#pragma once

#include "service/exportkinds.h"
#include "service/translatable.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace VeltranoService {

// Every request gives the service this many seconds to answer.
inline constexpr int kRequestTimeoutSeconds = 30;

// The base address ends with "/api/".
QByteArray listMailingsUrl(QByteArrayView baseAddress);
QByteArray mailingRecipientsUrl(QByteArrayView baseAddress);

// A form field value as application/x-www-form-urlencoded requires: unreserved ASCII stays as
// it is, a space becomes "+", every other byte becomes %XX. A password holding "&" or "=" thus
// reaches the service as typed and cannot add fields.
QByteArray formEncoded(QByteArrayView value);

// The user name and password are passed already trimmed of spaces.
QByteArray listMailingsBody(QByteArrayView user, QByteArrayView password);
// Removes the LFs from the mailing code itself: codes keep the LF of the reply's CR LF breaks.
QByteArray mailingRecipientsBody(QByteArrayView user, QByteArrayView password,
                                 QByteArrayView mailingCode, RecipientList list);

// The status of sign-in and mailing-list replies: line 1 without surrounding spaces.
QByteArrayView replyStatus(QByteArrayView reply);
// The status of recipient replies: line 1 without CRs and LFs, then without surrounding spaces.
QByteArray cleanedReplyStatus(QByteArrayView reply);
// Only exactly "00" is success: not "0", "000" or "00" followed by anything.
bool isSuccessStatus(QByteArrayView status);

// Translated in the context "Service".
inline constexpr char kGenericFailureText[] = VELTRANO_TRANSLATABLE(
    "Service", "An error occurred while comunicating with Veltrano server.\r\n"
               "Please check your Internet connection settings and make sure\r\n"
               "you are connected to the Internet.\r\n"
               "\r\n"
               "If the problem persists, please try again later.");

// What to tell the user about a failed reply; nothing when its status is success. A positive
// status carries the service's own message on line 2 (kept with its leading LF); any other
// failure, including an empty reply and "Timeout", gets the generic text.
std::optional<QByteArray> serverErrorText(QByteArrayView reply);

} // namespace VeltranoService

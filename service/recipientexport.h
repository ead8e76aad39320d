#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace VeltranoService {

// The largest count that the ten-digit count prefix of the export text can hold.
inline constexpr qint64 kMaxRecipientCount = 9'999'999'999;

// The export text of a recipient reply: the count announced on line 2 as exactly ten digits
// (rounded half to even, clamped to 0 ... kMaxRecipientCount), then the cleaned lines from line 3
// on, joined by CR LF. Recipient bytes are kept as the service sent them. Empty when the reply's
// cleaned status is not success.
QByteArray recipientExportText(QByteArrayView reply);
// The same, made in the reply's own buffer, so that a list of millions needs no second one. The
// reply is taken only when its status is success; otherwise it is left as it was.
QByteArray recipientExportText(QByteArray&& reply);

// The count to report to the user, read back from the export text's first ten characters.
qint64 savedRecipientCount(QByteArrayView exportText);

// What goes into the export file (before its final CR LF): the export text after the count.
QByteArrayView exportFileBody(QByteArrayView exportText);

} // namespace VeltranoService

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace VeltranoService {

// The mailings of a successful mailing-list reply as two parallel lists. Slot 0 is never filled;
// slot k holds mailing k, so list row r belongs to slot r + 1. Codes and names are kept as the
// reply has them: not trimmed, and codes after the first keep the LF of a CR LF break.
struct MailingTable {
    QList<QByteArray> codes;
    QList<QByteArray> names;

    // The number of mailings, the rows of the mailing list.
    qsizetype mailingCount() const { return codes.isEmpty() ? 0 : codes.size() - 1; }
};

// Counts up to this many are honoured even when the reply carries fewer entry lines.
inline constexpr qsizetype honouredMailingCount = 32766;

// Reads a reply whose status the caller has found to be success. The count on line 2 is rounded
// half to even; a negative count gives no slots at all. A count beyond both honouredMailingCount
// and the lines the reply carries is cut to the lines carried, so it never allocates for more.
MailingTable parseMailingTable(QByteArrayView reply);

} // namespace VeltranoService

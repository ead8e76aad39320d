#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

namespace VeltranoService {

// The mailings of a successful mailing-list reply, as slots. Slot 0 is never filled; slot k holds
// mailing k, so list row r belongs to slot r + 1. Codes and names are kept as the reply has them:
// not trimmed, and codes after the first keep the LF of a CR LF break.
//
// The table keeps the reply (shared, not copied) and where each entry line starts, 4 bytes a
// mailing, never a copy of each code and name: a 10 MB reply of bare CRs holds ten million slots.
class MailingTable {
public:
    // No slots at all, as before any list was read or after a negative count.
    MailingTable() = default;

    // 0 when there are no slots, otherwise the number of mailings + 1.
    qsizetype slotCount() const { return m_slotTotal; }
    // The number of mailings, the rows of the mailing list.
    qsizetype mailingCount() const { return m_slotTotal == 0 ? 0 : m_slotTotal - 1; }

    // Views into the kept reply; a slot the table does not have reads as empty. Entry lines are
    // "code|name", and anything after a second bar is ignored.
    QByteArrayView code(qsizetype slot) const;
    QByteArrayView name(qsizetype slot) const;

private:
    friend MailingTable parseMailingTable(const QByteArray& reply);

    // The entry line of a slot, empty when the reply does not carry it.
    QByteArrayView entryLine(qsizetype slot) const;

    QByteArray m_reply;
    qsizetype m_slotTotal = 0;
    // Offsets into the reply: slot k's line starts at m_lineStarts[k - 1] and ends at the CR
    // before m_lineStarts[k]; the last one is where a line after the last carried one would start.
    // Slots beyond the lines carried are empty. Replies are bounded well below 4 GiB, so 32 bits
    // reach every byte.
    std::vector<quint32> m_lineStarts;
};

// Counts up to this many are honoured even when the reply carries fewer entry lines.
inline constexpr qsizetype kHonouredMailingCount = 32766;

// Reads a reply whose status the caller has found to be success; the reply is shorter than
// 4 GiB. The count on line 2 is rounded half to even; a negative count gives no slots at all. A
// count beyond both kHonouredMailingCount and the lines the reply carries is cut to the lines
// carried, so it never allocates for more.
MailingTable parseMailingTable(const QByteArray& reply);

} // namespace VeltranoService

#include "service/mailingtable.h"

#include "service/leadingnumber.h"

#include <algorithm>
#include <limits>

namespace VeltranoService {

namespace {

quint32 offset(qsizetype position) {
    Q_ASSERT(position >= 0 && position <= qsizetype(std::numeric_limits<quint32>::max()));
    return quint32(position);
}

// Where the line after the one that starts at `line` starts, one memchr on; one past the end when
// the reply has none.
qsizetype lineAfter(QByteArrayView reply, qsizetype line) {
    const qsizetype cr = line < reply.size() ? reply.indexOf('\r', line) : -1;
    return cr < 0 ? reply.size() + 1 : cr + 1;
}

} // namespace

QByteArrayView MailingTable::entryLine(qsizetype slot) const {
    if (slot < 1 || slot >= qsizetype(m_lineStarts.size()))
        return {};
    const qsizetype start = m_lineStarts[std::size_t(slot - 1)];
    const qsizetype end = qsizetype(m_lineStarts[std::size_t(slot)]) - 1;
    return QByteArrayView(m_reply).sliced(start, end - start);
}

QByteArrayView MailingTable::code(qsizetype slot) const {
    const QByteArrayView line = entryLine(slot);
    const qsizetype bar = line.indexOf('|');
    return bar < 0 ? line : line.first(bar);
}

QByteArrayView MailingTable::name(qsizetype slot) const {
    const QByteArrayView line = entryLine(slot);
    const qsizetype bar = line.indexOf('|');
    if (bar < 0)
        return {};
    const QByteArrayView rest = line.sliced(bar + 1);
    const qsizetype nameEnd = rest.indexOf('|');
    return nameEnd < 0 ? rest : rest.first(nameEnd);
}

// One pass: the count line first, then the entry lines up to the count, so lists of millions of
// short lines are read at memory speed.
MailingTable parseMailingTable(const QByteArray& reply) {
    Q_ASSERT(reply.size() < qsizetype(std::numeric_limits<quint32>::max()));
    const qsizetype size = reply.size();
    const qsizetype countLine = lineAfter(reply, 0);
    const qsizetype entryLines = countLine > size ? size + 1 : lineAfter(reply, countLine);
    const QByteArrayView countText =
        countLine > size ? QByteArrayView()
                         : QByteArrayView(reply).sliced(countLine, entryLines - 1 - countLine);
    const qint64 announced = roundHalfEven(leadingNumberValue(countText));
    if (announced < 0)
        return {};

    MailingTable table;
    table.m_reply = reply;
    // Each entry line takes a byte at least. Room beyond the honoured count is made only as lines
    // arrive: a count that the reply does not carry must not take address space of its own.
    const qsizetype mostLines = std::min<qint64>(announced, size);
    if (entryLines <= size && mostLines > 0) {
        table.m_lineStarts.reserve(std::size_t(std::min(mostLines, kHonouredMailingCount)) + 1);
        qsizetype lineStart = entryLines;
        for (qsizetype k = 1; k <= mostLines && lineStart <= size; ++k) {
            table.m_lineStarts.push_back(offset(lineStart));
            lineStart = lineAfter(reply, lineStart);
        }
        table.m_lineStarts.push_back(offset(lineStart));
    }
    // A count beyond both the honoured one and the lines carried is cut to the lines carried.
    const qsizetype filled = std::max<qsizetype>(qsizetype(table.m_lineStarts.size()) - 1, 0);
    table.m_slotTotal = std::min<qint64>(announced, std::max(kHonouredMailingCount, filled)) + 1;
    return table;
}

} // namespace VeltranoService

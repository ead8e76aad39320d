#include "service/mailingtable.h"

#include "service/leadingnumber.h"
#include "service/replylines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace VeltranoService {

namespace {

quint32 offset(qsizetype position) {
    Q_ASSERT(position >= 0 && position <= qsizetype(std::numeric_limits<quint32>::max()));
    return quint32(position);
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

MailingTable parseMailingTable(const QByteArray& reply) {
    Q_ASSERT(reply.size() < qsizetype(std::numeric_limits<quint32>::max()));
    const ReplyLines lines(reply);
    const qint64 announced = roundHalfEven(leadingNumberValue(lines.line(2)));
    if (announced < 0)
        return {};
    const qsizetype entryLinesCarried = std::max<qsizetype>(lines.count() - 2, 0);
    const qsizetype count =
        std::min<qint64>(announced, std::max(kHonouredMailingCount, entryLinesCarried));
    const qsizetype filled = std::min(count, entryLinesCarried);

    MailingTable table;
    table.m_reply = reply;
    table.m_slotTotal = count + 1;
    if (filled == 0)
        return table;
    // One memchr per line: lists of millions of short lines are read at memory speed.
    table.m_lineStarts.reserve(std::size_t(filled) + 1);
    const char* const begin = reply.constData();
    const char* const end = begin + reply.size();
    const char* lineStart = lines.line(3).data();
    for (qsizetype k = 1; k <= filled; ++k) {
        table.m_lineStarts.push_back(offset(lineStart - begin));
        const void* cr = std::memchr(lineStart, '\r', std::size_t(end - lineStart));
        lineStart = cr ? static_cast<const char*>(cr) + 1 : end + 1;
    }
    table.m_lineStarts.push_back(offset(lineStart - begin));
    return table;
}

} // namespace VeltranoService

#include "service/mailingtable.h"

#include "service/leadingnumber.h"
#include "service/replylines.h"

#include <algorithm>
#include <limits>

namespace VeltranoService {

namespace {

quint32 offset(qsizetype position) {
    Q_ASSERT(position >= 0 && position <= qsizetype(std::numeric_limits<quint32>::max()));
    return quint32(position);
}

} // namespace

const MailingTable::Entry* MailingTable::entry(qsizetype slot) const {
    return slot >= 0 && slot < slotCount() ? &entries[std::size_t(slot)] : nullptr;
}

QByteArrayView MailingTable::code(qsizetype slot) const {
    const Entry* found = entry(slot);
    if (!found)
        return {};
    return QByteArrayView(reply).sliced(found->codeStart, found->codeEnd - found->codeStart);
}

QByteArrayView MailingTable::name(qsizetype slot) const {
    const Entry* found = entry(slot);
    if (!found || found->nameEnd == found->codeEnd)
        return {};
    return QByteArrayView(reply).sliced(found->codeEnd + 1, found->nameEnd - found->codeEnd - 1);
}

MailingTable parseMailingTable(const QByteArray& reply) {
    Q_ASSERT(reply.size() <= qsizetype(std::numeric_limits<quint32>::max()));
    const ReplyLines lines(reply);
    const qint64 announced = roundHalfEven(leadingNumberValue(lines.line(2)));
    if (announced < 0)
        return {};
    const qsizetype entryLinesCarried = std::max<qsizetype>(lines.count() - 2, 0);
    const qsizetype count =
        std::min<qint64>(announced, std::max(honouredMailingCount, entryLinesCarried));

    MailingTable table;
    table.reply = reply;
    table.entries.resize(std::size_t(count) + 1);
    for (qsizetype k = 1; k <= count; ++k) {
        // Entry lines are "code|name", and anything after a second bar is ignored.
        const QByteArrayView line = lines.line(k + 2);
        if (line.isEmpty())
            continue;
        const qsizetype lineStart = line.data() - reply.constData();
        const qsizetype bar = line.indexOf('|');
        MailingTable::Entry& entry = table.entries[std::size_t(k)];
        entry.codeStart = offset(lineStart);
        if (bar < 0) {
            entry.codeEnd = entry.nameEnd = offset(lineStart + line.size());
            continue;
        }
        const qsizetype nameEnd = line.indexOf('|', bar + 1);
        entry.codeEnd = offset(lineStart + bar);
        entry.nameEnd = offset(lineStart + (nameEnd < 0 ? line.size() : nameEnd));
    }
    return table;
}

} // namespace VeltranoService

#include "service/mailingtable.h"

#include "service/leadingnumber.h"
#include "service/replylines.h"

#include <algorithm>

namespace VeltranoService {

namespace {

// Entry lines are "code|name", and anything after a second bar is ignored.
void readEntry(QByteArrayView line, QByteArray& code, QByteArray& name) {
    const qsizetype codeEnd = line.indexOf('|');
    if (codeEnd < 0) {
        code = line.toByteArray();
        return;
    }
    code = line.first(codeEnd).toByteArray();
    const QByteArrayView rest = line.sliced(codeEnd + 1);
    const qsizetype nameEnd = rest.indexOf('|');
    name = (nameEnd < 0 ? rest : rest.first(nameEnd)).toByteArray();
}

} // namespace

MailingTable parseMailingTable(QByteArrayView reply) {
    const ReplyLines lines(reply);
    const qint64 announced = roundHalfEven(leadingNumberValue(lines.line(2)));
    if (announced < 0)
        return {};
    const qsizetype entryLinesCarried = std::max<qsizetype>(lines.count() - 2, 0);
    const qsizetype count =
        std::min<qint64>(announced, std::max(honouredMailingCount, entryLinesCarried));

    MailingTable table;
    table.codes.resize(count + 1);
    table.names.resize(count + 1);
    for (qsizetype k = 1; k <= count; ++k) {
        const QByteArrayView line = lines.line(k + 2);
        if (!line.isEmpty())
            readEntry(line, table.codes[k], table.names[k]);
    }
    return table;
}

} // namespace VeltranoService

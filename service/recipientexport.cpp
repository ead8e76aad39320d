#include "service/recipientexport.h"

#include "memory/largebuffer.h"
#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/replylines.h"

#include <algorithm>

namespace VeltranoService {

namespace {

constexpr qsizetype countPrefixLength = 10;

QByteArray countPrefix(QByteArrayView countLine) {
    const qint64 count = std::clamp<qint64>(
        roundHalfEven(leadingNumberValue(cleanedLine(countLine))), 0, maxRecipientCount);
    return QByteArray::number(count).rightJustified(countPrefixLength, '0');
}

} // namespace

QByteArray recipientExportText(QByteArrayView reply) {
    if (!isSuccessStatus(cleanedReplyStatus(reply)))
        return {};
    const ReplyLines lines(reply);
    const QByteArray prefix = countPrefix(lines.line(2));
    // Written through a pointer into one buffer sized for the worst case: cleaning never lengthens
    // a line, and each CR becomes at most a CR LF. Replies can hold millions of lines.
    const qsizetype worstCase = prefix.size() + reply.size() + lines.count();
    QByteArray text;
    reserveLargeBuffer(text, worstCase);
    text.resize(worstCase);
    char* out = std::copy(prefix.begin(), prefix.end(), text.data());
    for (qsizetype number = 3; number <= lines.count(); ++number) {
        if (number > 3)
            out = std::copy_n("\r\n", 2, out);
        out = copyCleanedLine(lines.line(number), out);
    }
    text.truncate(out - text.constData());
    return text;
}

qint64 savedRecipientCount(QByteArrayView exportText) {
    return roundHalfEven(
        leadingNumberValue(exportText.first(std::min(countPrefixLength, exportText.size()))));
}

QByteArrayView exportFileBody(QByteArrayView exportText) {
    return exportText.sliced(std::min(countPrefixLength, exportText.size()));
}

} // namespace VeltranoService

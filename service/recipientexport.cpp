#include "service/recipientexport.h"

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
    QByteArray text;
    // Cleaning never lengthens a line, and each CR becomes at most a CR LF.
    text.reserve(countPrefixLength + reply.size() + lines.count());
    text += countPrefix(lines.line(2));
    for (qsizetype number = 3; number <= lines.count(); ++number) {
        if (number > 3)
            text += "\r\n";
        appendCleanedLine(text, lines.line(number));
    }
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

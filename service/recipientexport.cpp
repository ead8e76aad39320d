#include "service/recipientexport.h"

#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/replylines.h"

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace VeltranoService {

namespace {

constexpr qsizetype countPrefixLength = 10;

QByteArray countPrefix(QByteArrayView countLine) {
    const qint64 count = std::clamp<qint64>(
        roundHalfEven(leadingNumberValue(cleanedLine(countLine))), 0, maxRecipientCount);
    return QByteArray::number(count).rightJustified(countPrefixLength, '0');
}

// A buffer of tens of megabytes that is written once, front to back. Where the system offers
// huge pages for it, each first touch of 2 MB costs one page fault instead of 512; on virtual
// machines a fault costs microseconds.
QByteArray uninitializedBuffer(qsizetype size) {
    QByteArray buffer(size, Qt::Uninitialized);
#ifdef Q_OS_LINUX
    constexpr quintptr hugePageSize = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr begin = (start + hugePageSize - 1) & ~(hugePageSize - 1);
    const quintptr end = (start + quintptr(size)) & ~(hugePageSize - 1);
    // Only a hint: where it is refused, the buffer works the same.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    return buffer;
}

} // namespace

QByteArray recipientExportText(QByteArrayView reply) {
    if (!isSuccessStatus(cleanedReplyStatus(reply)))
        return {};
    const ReplyLines lines(reply);
    const QByteArray prefix = countPrefix(lines.line(2));
    // Written through a pointer into one buffer sized for the worst case: cleaning never lengthens
    // a line, and each CR becomes at most a CR LF. Replies can hold millions of lines.
    QByteArray text = uninitializedBuffer(prefix.size() + reply.size() + lines.count());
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

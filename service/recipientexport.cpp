#include "service/recipientexport.h"

#include "memory/largebuffer.h"
#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/replylines.h"

#include <algorithm>
#include <utility>

namespace VeltranoService {

namespace {

constexpr qsizetype kCountPrefixLength = 10;

QByteArray countPrefix(QByteArrayView countLine) {
    const qint64 count = std::clamp<qint64>(
        roundHalfEven(leadingNumberValue(cleanedLine(countLine))), 0, kMaxRecipientCount);
    return QByteArray::number(count).rightJustified(kCountPrefixLength, '0');
}

// Writes the export text over the reply it is made of, behind the part still to be read. Cleaning
// never lengthens a line, but the count prefix can be longer than the two lines it stands for, and
// a CR LF is a byte longer than a bare CR: once a piece would reach the unread part, the text goes
// on in a buffer of its own, sized for the worst case of what is left.
class InPlaceText {
public:
    explicit InPlaceText(QByteArray&& reply)
        : m_text(std::move(reply))
        , m_out(m_text.data()) {} // a shared reply is copied here, before anything reads it

    const QByteArray& reply() const { return m_text; }

    // Writes `piece` where it does not reach `unread`, the first byte still to be read.
    void write(QByteArrayView piece, const char* unread) {
        if (m_spill.isNull() && m_out + piece.size() > unread)
            spillOver(piece.size(), unread);
        m_out = std::copy(piece.begin(), piece.end(), m_out);
    }
    // The line's place is still unread: its cleaned bytes are copied forward from there.
    void writeCleaned(QByteArrayView line) { m_out = copyCleanedLine(line, m_out); }

    QByteArray take() && {
        QByteArray& text = m_spill.isNull() ? m_text : m_spill;
        text.truncate(m_out - text.constData());
        return std::move(text);
    }

private:
    void spillOver(qsizetype size, const char* unread) {
        const qsizetype written = m_out - m_text.constData();
        // Each byte left may be a CR that becomes a CR LF.
        const qsizetype worstCase = written + size + 2 * (m_text.constEnd() - unread);
        reserveLargeBuffer(m_spill, worstCase);
        m_spill.resize(worstCase);
        m_out = std::copy_n(m_text.constData(), written, m_spill.data());
    }

    QByteArray m_text;
    QByteArray m_spill;
    char* m_out;
};

} // namespace

QByteArray recipientExportText(QByteArrayView reply) {
    return recipientExportText(reply.toByteArray());
}

QByteArray recipientExportText(QByteArray&& reply) {
    if (!isSuccessStatus(cleanedReplyStatus(reply)))
        return {};
    InPlaceText text(std::move(reply));
    const ReplyLines lines(text.reply());
    const QByteArray prefix = countPrefix(lines.line(2));
    // Each line is read once, in order: what lies behind it is overwritten.
    QByteArrayView line = lines.line(3);
    text.write(prefix, lines.count() >= 3 ? line.data() : text.reply().constEnd());
    for (qsizetype number = 3; number <= lines.count(); line = lines.line(++number)) {
        if (number > 3)
            text.write("\r\n", line.data());
        text.writeCleaned(line);
    }
    return std::move(text).take();
}

qint64 savedRecipientCount(QByteArrayView exportText) {
    return roundHalfEven(
        leadingNumberValue(exportText.first(std::min(kCountPrefixLength, exportText.size()))));
}

QByteArrayView exportFileBody(QByteArrayView exportText) {
    return exportText.sliced(std::min(kCountPrefixLength, exportText.size()));
}

} // namespace VeltranoService

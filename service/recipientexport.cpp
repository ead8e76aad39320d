#include "service/recipientexport.h"

#include "memory/largebuffer.h"
#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/replylines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VeltranoService {

namespace {

constexpr qsizetype kCountPrefixLength = 10;

// How far the text may run ahead of the reply it is written over before it goes on in a buffer of
// its own. A count prefix longer than the lines it stands for keeps it a few bytes ahead to the
// end; each bare CR break, which becomes a CR LF, adds a byte.
constexpr qsizetype kMostHeldBack = 4096;

QByteArray countPrefix(QByteArrayView countLine) {
    const qint64 count = std::clamp<qint64>(
        roundHalfEven(leadingNumberValue(cleanedLine(countLine))), 0, kMaxRecipientCount);
    return QByteArray::number(count).rightJustified(kCountPrefixLength, '0');
}

// The first `wanted` in [from, end), or end.
const char* find(const char* from, const char* end, char wanted) {
    const void* found = std::memchr(from, wanted, std::size_t(end - from));
    return found ? static_cast<const char*>(found) : end;
}

bool isSpaceOrLineBreak(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// A line of the reply, [begin, end), and its cleaned text: what lies between its leading and
// trailing spaces and line feeds, without the line feeds inside (a line holds no CR).
struct Line {
    Line(const char* lineBegin, const char* lineEnd)
        : begin(lineBegin)
        , end(lineEnd)
        , textBegin(lineBegin)
        , textEnd(lineEnd) {
        while (textBegin < textEnd && isSpaceOrLineBreak(*textBegin))
            ++textBegin;
        while (textEnd > textBegin && isSpaceOrLineBreak(textEnd[-1]))
            --textEnd;
        firstLineFeed = find(textBegin, textEnd, '\n');
    }

    // Whether the line after a CR reads, with that CR, as the same bytes as its CR LF and text.
    bool isCrLfLineAsItIs() const {
        return textBegin == begin + 1 && *begin == '\n' && textEnd == end && firstLineFeed == end;
    }
    bool isAsItIs() const { return textBegin == begin && textEnd == end && firstLineFeed == end; }

    const char* begin;
    const char* end;
    const char* textBegin;
    const char* textEnd;
    const char* firstLineFeed;
};

// Writes the export text over the reply it is made of, behind the part still to be read. Where a
// piece would reach the unread part, it is held back until that part has been read; once more than
// kMostHeldBack would be held back, the text goes on in a buffer of its own, sized for the worst
// case of what is left. So a reply needs a second buffer only when its text runs ahead of it by
// more than that: bare CR breaks, or a count line shorter than the prefix before a long line.
class InPlaceText {
public:
    explicit InPlaceText(QByteArray&& reply)
        : m_text(std::move(reply))
        , m_out(m_text.data()) {} // a shared reply is copied here, before anything reads it

    const QByteArray& reply() const { return m_text; }

    // The text begins at `start` of the reply, so that the lines that stay as they are need not
    // move; the bytes before it are dropped in the end without a copy.
    void startAt(qsizetype start) {
        m_start = start;
        m_out = m_text.data() + start;
    }

    // Whether the reply's bytes from `source` on can go to the text as they are, however many.
    bool canCopyAsItIs(const char* source) const {
        return m_heldBack.isEmpty() && source >= (isSpilled() ? m_overwrittenUpTo : m_out);
    }

    // Writes `piece`; `unread` is the first byte still to be read once it is written.
    void write(QByteArrayView piece, const char* unread) {
        if (!m_heldBack.isEmpty() || (!isSpilled() && m_out + piece.size() > unread)) {
            if (m_heldBack.size() + piece.size() <= kMostHeldBack) {
                m_heldBack.append(piece);
                return;
            }
            // A piece too long to hold back, such as one long line, would be held whole beside
            // the reply: the text goes on in a buffer of its own first, with room for the piece.
            spillOver(unread, piece.size());
        }
        Q_ASSERT(!isSpilled() || m_out + piece.size() <= m_spill.constEnd());
        if (m_out != piece.data())
            std::memmove(m_out, piece.data(), std::size_t(piece.size()));
        m_out += piece.size();
    }

    // The reply has been read up to `unread`: what was held back moves into the room behind it.
    void readUpTo(const char* unread) {
        if (m_heldBack.isEmpty())
            return;
        const qsizetype room = isSpilled() ? m_heldBack.size() : unread - m_out;
        const qsizetype moved = std::clamp<qsizetype>(room, 0, m_heldBack.size());
        m_out = std::copy_n(m_heldBack.constData(), moved, m_out);
        m_heldBack.remove(0, moved);
        if (m_heldBack.size() > kMostHeldBack)
            spillOver(unread, 0);
    }

    QByteArray take() && {
        QByteArray& text = isSpilled() ? m_spill : m_text;
        text.truncate(m_out - text.constData());
        if (!isSpilled())
            m_text.remove(0, m_start);
        if (!m_heldBack.isEmpty())
            text.append(m_heldBack);
        return std::move(text);
    }

private:
    bool isSpilled() const { return !m_spill.isNull(); }

    // Each byte left may be a CR that becomes a CR LF, and the line after `unread`'s CR adds its
    // CR LF; `pending` bytes are still to be written before them.
    void spillOver(const char* unread, qsizetype pending) {
        const char* const textBegin = m_text.constData() + m_start;
        const qsizetype written = m_out - textBegin;
        const qsizetype worstCase = written + m_heldBack.size() + pending + 2 +
                                    (m_text.constEnd() - unread) +
                                    std::count(unread, m_text.constEnd(), '\r');
        m_overwrittenUpTo = m_out;
        reserveLargeBuffer(m_spill, worstCase);
        m_spill.resize(worstCase);
        m_out = std::copy_n(textBegin, written, m_spill.data());
        m_out = std::copy_n(m_heldBack.constData(), m_heldBack.size(), m_out);
        m_heldBack.clear();
    }

    QByteArray m_text;
    QByteArray m_spill;
    QByteArray m_heldBack;
    qsizetype m_start = 0;
    char* m_out;
    // Where the text written over the reply ended when it moved to a buffer of its own.
    const char* m_overwrittenUpTo = nullptr;
};

// Lines that stay as they are, read in a row: their bytes go to the text in one piece.
class Unchanged {
public:
    bool continuesAt(const char* source) const { return m_begin && m_end == source; }
    void begin(const char* source, const char* end) {
        m_begin = source;
        m_end = end;
    }
    void extendTo(const char* end) { m_end = end; }
    void writeTo(InPlaceText& text) {
        if (m_begin)
            text.write(QByteArrayView(m_begin, m_end), m_end);
        m_begin = m_end = nullptr;
    }

private:
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

void writeCleaned(InPlaceText& text, const Line& line) {
    const char* run = line.textBegin;
    for (const char* lineFeed = line.firstLineFeed; lineFeed != line.textEnd;
         lineFeed = find(run, line.textEnd, '\n')) {
        text.write(QByteArrayView(run, lineFeed), lineFeed);
        run = lineFeed + 1;
    }
    text.write(QByteArrayView(run, line.textEnd), line.textEnd);
}

} // namespace

QByteArray recipientExportText(QByteArrayView reply) {
    return recipientExportText(reply.toByteArray());
}

// One pass over the reply: each line is found, cleaned and written where it goes, and lines that
// need no cleaning stay where they are.
QByteArray recipientExportText(QByteArray&& reply) {
    if (!isSuccessStatus(cleanedReplyStatus(reply)))
        return {};
    InPlaceText text(std::move(reply));
    const char* const begin = text.reply().constData();
    const char* const end = text.reply().constEnd();
    const char* const statusEnd = find(begin, end, '\r');
    const char* const countLine = statusEnd == end ? end : statusEnd + 1;
    const char* const countLineEnd = find(countLine, end, '\r');
    const QByteArray prefix = countPrefix(QByteArrayView(countLine, countLineEnd));
    if (countLineEnd == end) {
        text.startAt(std::max<qsizetype>(end - begin - kCountPrefixLength, 0));
        text.write(prefix, end);
        return std::move(text).take();
    }

    const char* lineBegin = countLineEnd + 1;
    Line line(lineBegin, find(lineBegin, end, '\r'));
    text.startAt(std::max<qsizetype>(line.textBegin - begin - kCountPrefixLength, 0));
    text.write(prefix, line.textBegin);
    Unchanged unchanged;
    for (bool first = true;; first = false) {
        // With its CR LF break, a line after the first may be the same bytes as the reply's.
        const char* const source = first ? line.begin : line.begin - 1;
        const bool asItIs = first ? line.isAsItIs() : line.isCrLfLineAsItIs();
        if (asItIs && unchanged.continuesAt(source)) {
            unchanged.extendTo(line.end);
        } else if (asItIs && text.canCopyAsItIs(source)) {
            unchanged.begin(source, line.end);
        } else {
            unchanged.writeTo(text);
            if (!first)
                text.write("\r\n", line.textBegin);
            writeCleaned(text, line);
        }
        if (line.end == end)
            break;
        lineBegin = line.end + 1;
        text.readUpTo(lineBegin);
        line = Line(lineBegin, find(lineBegin, end, '\r'));
    }
    unchanged.writeTo(text);
    text.readUpTo(end);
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

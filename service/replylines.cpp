#include "service/replylines.h"

#include <algorithm>

namespace VeltranoService {

ReplyLines::ReplyLines(QByteArrayView reply)
    : m_reply(reply)
    , m_count(reply.isEmpty() ? 0 : std::count(reply.begin(), reply.end(), '\r') + 1) {}

QByteArrayView ReplyLines::line(qsizetype number) const {
    if (number < 1 || number > m_count)
        return {};
    if (number < m_nextNumber) {
        m_nextNumber = 1;
        m_nextStart = 0;
    }
    for (; m_nextNumber < number; ++m_nextNumber)
        m_nextStart = m_reply.indexOf('\r', m_nextStart) + 1;
    const qsizetype cr = m_reply.indexOf('\r', m_nextStart);
    const qsizetype end = cr < 0 ? m_reply.size() : cr;
    const QByteArrayView found = m_reply.sliced(m_nextStart, end - m_nextStart);
    m_nextNumber = number + 1;
    m_nextStart = end + 1;
    return found;
}

QByteArrayView trimSpaces(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.sliced(begin, end - begin);
}

namespace {

bool isSpaceOrLineBreak(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Line breaks inside a text are rare, so the runs between them are copied whole; each kind of
// break is searched for once per break found, which keeps long texts full of breaks linear.
char* copyWithoutLineBreaks(QByteArrayView text, char* out) {
    qsizetype nextCr = text.indexOf('\r');
    qsizetype nextLf = text.indexOf('\n');
    qsizetype runStart = 0;
    while (nextCr >= 0 || nextLf >= 0) {
        const bool crFirst = nextLf < 0 || (nextCr >= 0 && nextCr < nextLf);
        const qsizetype lineBreak = crFirst ? nextCr : nextLf;
        out = std::copy(text.data() + runStart, text.data() + lineBreak, out);
        runStart = lineBreak + 1;
        if (crFirst)
            nextCr = text.indexOf('\r', runStart);
        else
            nextLf = text.indexOf('\n', runStart);
    }
    return std::copy(text.data() + runStart, text.data() + text.size(), out);
}

} // namespace

char* copyCleanedLine(QByteArrayView line, char* out) {
    // Spaces next to a removed CR or LF count as leading or trailing ones.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpaceOrLineBreak(line[begin]))
        ++begin;
    while (end > begin && isSpaceOrLineBreak(line[end - 1]))
        --end;
    return copyWithoutLineBreaks(line.sliced(begin, end - begin), out);
}

QByteArray cleanedLine(QByteArrayView line) {
    QByteArray cleaned(line.size(), Qt::Uninitialized);
    cleaned.truncate(copyCleanedLine(line, cleaned.data()) - cleaned.constData());
    return cleaned;
}

} // namespace VeltranoService

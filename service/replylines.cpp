#include "service/replylines.h"

#include <algorithm>

namespace VeltranoService {

ReplyLines::ReplyLines(QByteArrayView reply)
    : m_reply(reply) {
    if (reply.isEmpty())
        return;
    m_lineStarts.reserve(reply.count('\r') + 1);
    m_lineStarts.append(0);
    for (qsizetype cr = reply.indexOf('\r'); cr >= 0; cr = reply.indexOf('\r', cr + 1))
        m_lineStarts.append(cr + 1);
}

QByteArrayView ReplyLines::line(qsizetype number) const {
    if (number < 1 || number > count())
        return {};
    const qsizetype start = m_lineStarts[number - 1];
    const qsizetype end = number < count() ? m_lineStarts[number] - 1 : m_reply.size();
    return m_reply.sliced(start, end - start);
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

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool isSpaceOrLineBreak(char c) {
    return c == ' ' || isLineBreak(c);
}

} // namespace

void appendCleanedLine(QByteArray& out, QByteArrayView line) {
    // Spaces next to a removed CR or LF count as leading or trailing ones.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpaceOrLineBreak(line[begin]))
        ++begin;
    while (end > begin && isSpaceOrLineBreak(line[end - 1]))
        --end;
    const QByteArrayView kept = line.sliced(begin, end - begin);
    for (auto chunk = kept.begin(); chunk != kept.end();) {
        const auto chunkEnd = std::find_if(chunk, kept.end(), isLineBreak);
        out.append(chunk, chunkEnd - chunk);
        chunk = chunkEnd == kept.end() ? chunkEnd : chunkEnd + 1;
    }
}

QByteArray cleanedLine(QByteArrayView line) {
    QByteArray cleaned;
    appendCleanedLine(cleaned, line);
    return cleaned;
}

} // namespace VeltranoService

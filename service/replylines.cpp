#include "service/replylines.h"

#include <algorithm>

namespace VeltranoService {

ReplyLines::ReplyLines(QByteArrayView reply)
    : m_reply(reply) {
    if (reply.isEmpty())
        return;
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

void appendCleanedLine(QByteArray& out, QByteArrayView line) {
    out += cleanedLine(line);
}

} // namespace VeltranoService

#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace VeltranoService {

// A service reply cut into lines at CR only: an LF is part of a line, so with CR LF breaks every
// line after the first begins with an LF. Lines are views into the reply, which must outlive
// this object. Recipient replies hold millions of lines, so lines are found as they are read
// instead of being indexed up front: reading them in ascending order is one pass over the reply.
class ReplyLines {
public:
    explicit ReplyLines(QByteArrayView reply);

    // An empty reply has no lines; a reply ending with CR has an empty last line.
    qsizetype count() const { return m_count; }
    // Lines are numbered from 1; a line the reply does not have reads as empty.
    QByteArrayView line(qsizetype number) const;

private:
    QByteArrayView m_reply;
    qsizetype m_count = 0;
    // Where the line after the one read last begins.
    mutable qsizetype m_nextNumber = 1;
    mutable qsizetype m_nextStart = 0;
};

// Without leading and trailing spaces; tabs, CRs and LFs are never trimmed.
QByteArrayView trimSpaces(QByteArrayView text);

// The line without any CR or LF, then without leading and trailing spaces.
QByteArray cleanedLine(QByteArrayView line);
// The same, written to out, which has room for the whole line; returns the end of what was
// written. Long exports are built this way, in one buffer.
char* copyCleanedLine(QByteArrayView line, char* out);

} // namespace VeltranoService

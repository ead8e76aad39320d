/*
 * Walks the bytes one UTF-8 sequence at a time with utf8SequenceAt(). A byte that starts no valid
 * sequence is escaped alone, and the walk tries again at the next byte. Valid characters pass
 * through unless drivesTerminal() flags them.
 */
#include "commands/terminaltext.h"

#include "commands/utf8sequence.h"

#include <algorithm>

namespace {

bool isBidiControl(QByteArrayView sequence) {
    if (sequence.size() != 3 || uchar(sequence[0]) != 0xE2)
        return false;
    const uchar second = uchar(sequence[1]);
    const uchar third = uchar(sequence[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

// `sequence` is one valid UTF-8 character; `next` the byte after it, 0 at the end.
bool drivesTerminal(QByteArrayView sequence, char next) {
    const uchar first = uchar(sequence[0]);
    if (sequence.size() == 1) {
        // A CR is kept only when a LF follows; at the end `next` is 0, so a trailing CR is
        // escaped.
        if (first == '\r')
            return next != '\n';
        return (first < 0x20 && first != '\t' && first != '\n') || first == 0x7F;
    }
    const bool c1 = sequence.size() == 2 && first == 0xC2 && uchar(sequence[1]) < 0xA0;
    return c1 || isBidiControl(sequence);
}

void appendEscaped(QByteArray& shown, QByteArrayView sequence) {
    for (const char byte : sequence)
        shown += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0').toUpper();
}

} // namespace

QByteArray escapedForTerminal(QByteArrayView bytes) {
    QByteArray shown;
    shown.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8SequenceAt(bytes, at);
        // A length of 0 still takes one byte, so the walk always moves forward.
        const QByteArrayView sequence = bytes.sliced(at, std::max<qsizetype>(length, 1));
        at += sequence.size();
        const char next = at < bytes.size() ? bytes[at] : '\0';
        if (length == 0 || drivesTerminal(sequence, next))
            appendEscaped(shown, sequence);
        else if (sequence == "\\")
            shown += "\\\\";
        else
            shown += sequence;
    }
    return shown;
}

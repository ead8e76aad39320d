/*
 * Checks the lead byte's range and then each continuation byte through follows(), which also stops
 * at the end of the view. The first byte is read unchecked, so `at` must lie inside `bytes`.
 */
#include "commands/utf8sequence.h"

qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) {
        return uchar(bytes[at + i]);
    };
    const auto follows = [&](qsizetype i) {
        return at + i < bytes.size() && (byte(i) & 0xC0) == 0x80;
    };
    if (byte(0) < 0x80)
        return 1;
    // 0xC0 and 0xC1 fall outside this range and give 0, as the overlong two-byte forms they would
    // start.
    if (byte(0) >= 0xC2 && byte(0) <= 0xDF)
        return follows(1) ? 2 : 0;
    if (byte(0) >= 0xE0 && byte(0) <= 0xEF && follows(1) && follows(2)) {
        const bool overlong = byte(0) == 0xE0 && byte(1) < 0xA0;
        const bool surrogate = byte(0) == 0xED && byte(1) >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    if (byte(0) >= 0xF0 && byte(0) <= 0xF4 && follows(1) && follows(2) && follows(3)) {
        const bool overlong = byte(0) == 0xF0 && byte(1) < 0x90;
        const bool beyond = byte(0) == 0xF4 && byte(1) >= 0x90;
        return overlong || beyond ? 0 : 4;
    }
    return 0;
}

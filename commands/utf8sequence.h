#pragma once

#include <QByteArrayView>

// The length of the valid UTF-8 sequence at `at` in `bytes`, 0 when there is none there (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, or beyond U+10FFFF).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at);

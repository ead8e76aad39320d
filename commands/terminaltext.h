#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Text from the service as a terminal may show it, so that it can never drive the terminal: each
// byte of a control character (C0 other than tab and line feed, DEL, C1), of a bidi control
// (U+202A..U+202E, U+2066..U+2069) and of anything that is not UTF-8 becomes "\xHH", and a
// backslash "\\", as ls shows names at a terminal. A CR right before a line feed stays, as the
// line end of an export file that only moves the cursor where the line feed takes it anyway.
QByteArray escapedForTerminal(QByteArrayView bytes);

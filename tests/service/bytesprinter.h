#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <ostream>

// Shows bytes in test names and failure messages as a C string with control and non-ASCII
// bytes visible.
inline void PrintTo(QByteArrayView bytes, std::ostream* os) {
    *os << '"';
    for (char c : bytes) {
        switch (c) {
        case '\r':
            *os << "\\r";
            break;
        case '\n':
            *os << "\\n";
            break;
        case '\t':
            *os << "\\t";
            break;
        default:
            if (c >= ' ' && c <= '~')
                *os << c;
            else
                *os << "\\x"
                    << "0123456789abcdef"[(c >> 4) & 0xf] << "0123456789abcdef"[c & 0xf];
        }
    }
    *os << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    PrintTo(QByteArrayView(bytes), os);
}

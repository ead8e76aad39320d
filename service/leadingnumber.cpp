#include "service/leadingnumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace VeltranoService {

namespace {

// Walks a text the way the number reader sees it: blanks are invisible.
class NumberCursor {
public:
    explicit NumberCursor(QByteArrayView text)
        : m_text(text) {}

    // The next visible character, or '\0' at the end.
    char peek() {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    void advance() { ++m_pos; }

    bool acceptAnyOf(std::string_view chars) {
        const char c = peek();
        if (c == '\0' || chars.find(c) == std::string_view::npos)
            return false;
        advance();
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

int digitValue(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

double readWholeNumber(NumberCursor& cursor, int base) {
    double value = 0;
    for (int digit = digitValue(cursor.peek(), base); digit >= 0;
         digit = digitValue(cursor.peek(), base)) {
        value = value * base + digit;
        cursor.advance();
    }
    return value;
}

// A decimal number gathered without its blanks, in the form std::from_chars reads, with enough
// about its magnitude to tell an overflow from an underflow.
struct DecimalText {
    std::string digits;
    bool negative = false;
    bool hasMantissa = false;
    // Decimal exponent of the first significant digit, plus one. Not capped: a capped count of
    // digits would take a long mantissa's overflow for an underflow.
    qint64 magnitude = 0;
    bool seenSignificant = false;
};

void readMantissaDigits(NumberCursor& cursor, DecimalText& number, bool afterPoint) {
    for (char c = cursor.peek(); c >= '0' && c <= '9'; c = cursor.peek()) {
        number.digits += c;
        number.hasMantissa = true;
        if (c != '0')
            number.seenSignificant = true;
        if (!number.seenSignificant && afterPoint)
            --number.magnitude;
        else if (number.seenSignificant && !afterPoint)
            ++number.magnitude;
        cursor.advance();
    }
}

void readExponent(NumberCursor& cursor, DecimalText& number) {
    if (!cursor.acceptAnyOf("EeDd"))
        return;
    const bool negative = cursor.peek() == '-';
    cursor.acceptAnyOf("+-");
    std::string digits;
    qint64 value = 0;
    for (char c = cursor.peek(); c >= '0' && c <= '9'; c = cursor.peek()) {
        digits += c;
        value = std::min<qint64>(value * 10 + (c - '0'), 1'000'000'000);
        cursor.advance();
    }
    if (digits.empty())
        return; // "1E" and "1E+" end before the letter
    number.digits += negative ? "e-" : "e";
    number.digits += digits;
    number.magnitude += negative ? -value : value;
}

double readDecimal(NumberCursor& cursor) {
    DecimalText number;
    number.negative = cursor.peek() == '-';
    cursor.acceptAnyOf("+-");
    readMantissaDigits(cursor, number, false);
    if (cursor.acceptAnyOf(".")) {
        number.digits += '.';
        readMantissaDigits(cursor, number, true);
    }
    if (!number.hasMantissa)
        return 0;
    readExponent(cursor, number);

    double value = 0;
    const char* begin = number.digits.data();
    const char* end = begin + number.digits.size();
    if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range)
        value = number.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return number.negative ? -value : value;
}

} // namespace

double leadingNumberValue(QByteArrayView text) {
    NumberCursor cursor(text);
    if (cursor.acceptAnyOf("&")) {
        if (cursor.acceptAnyOf("Hh"))
            return readWholeNumber(cursor, 16);
        if (cursor.acceptAnyOf("Oo"))
            return readWholeNumber(cursor, 8);
        return 0;
    }
    return readDecimal(cursor);
}

qint64 roundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit)
        return std::numeric_limits<qint64>::max();
    if (whole < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

} // namespace VeltranoService

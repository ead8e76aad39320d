// Any bytes as a service reply: cutting it into lines, trimming and cleaning each line, reading
// each line's leading number and rounding it.

#include "service/leadingnumber.h"
#include "service/replylines.h"
#include "tests/fuzz/fuzzcheck.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace VeltranoService;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the text is exactly one decimal number in the form that strtod reads alike:
// a sign, digits with a decimal point somewhere, then an E, a sign and digits.
bool isPlainDecimal(std::string_view text) {
    size_t i = 0;
    const auto skipDigits = [&] {
        const size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t mantissaDigits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (skipDigits() == 0)
            return false;
    }
    return i == text.size();
}

bool sameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkLeadingNumber(QByteArrayView text) {
    const double value = leadingNumberValue(text);
    FUZZ_CHECK(!std::isnan(value));

    // Blanks are skipped wherever they stand, so taking them out changes nothing.
    std::string visible;
    for (char c : text) {
        if (!isBlank(c))
            visible += c;
    }
    FUZZ_CHECK(sameDouble(leadingNumberValue(QByteArrayView(visible)), value));

    // Outside "&H" and "&O" numbers, D is just another exponent letter.
    if (!visible.starts_with('&')) {
        std::string withE = visible;
        for (char& c : withE) {
            if (c == 'D' || c == 'd')
                c = 'E';
        }
        FUZZ_CHECK(sameDouble(leadingNumberValue(QByteArrayView(withE)), value));
    }

    // A plain decimal number reads as the C library reads it. Below the normal range the C
    // library keeps subnormal values, which may as well read as 0.
    if (isPlainDecimal(visible)) {
        const double expected = std::strtod(visible.c_str(), nullptr);
        if (std::fpclassify(expected) != FP_SUBNORMAL)
            FUZZ_CHECK(value == expected);
    }
}

void checkRounding(double value) {
    const qint64 rounded = roundHalfEven(value);
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::isnan(value)) {
        FUZZ_CHECK(rounded == 0);
    } else if (value >= twoTo63) {
        FUZZ_CHECK(rounded == std::numeric_limits<qint64>::max());
    } else if (value < -twoTo63) {
        FUZZ_CHECK(rounded == std::numeric_limits<qint64>::min());
    } else if (std::fabs(value) >= 4503599627370496.0) {
        // From 2^52 on every double is a whole number.
        FUZZ_CHECK(static_cast<double>(rounded) == value);
    } else {
        const double distance = value - static_cast<double>(rounded);
        FUZZ_CHECK(std::fabs(distance) <= 0.5);
        if (std::fabs(distance) == 0.5)
            FUZZ_CHECK(rounded % 2 == 0);
    }
}

void checkTrimmed(QByteArrayView line) {
    const QByteArrayView trimmed = trimSpaces(line);
    FUZZ_CHECK(!trimmed.startsWith(' ') && !trimmed.endsWith(' '));
    // Only spaces go, from the ends.
    const qsizetype before = trimmed.isEmpty() ? line.size() : trimmed.data() - line.data();
    FUZZ_CHECK(before >= 0 && before + trimmed.size() <= line.size());
    FUZZ_CHECK(line.sliced(before, trimmed.size()) == trimmed);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i < before || i >= before + trimmed.size())
            FUZZ_CHECK(line[i] == ' ');
    }
}

void checkCleaned(QByteArrayView line) {
    QByteArray withoutBreaks = line.toByteArray();
    withoutBreaks.replace('\r', QByteArrayView()).replace('\n', QByteArrayView());
    const QByteArray cleaned = cleanedLine(line);
    FUZZ_CHECK(cleaned == trimSpaces(withoutBreaks));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArrayView reply(data, static_cast<qsizetype>(size));
    const ReplyLines lines(reply);

    // The lines joined with CR give back the reply: nothing lost, nothing added.
    FUZZ_CHECK(lines.count() == (reply.isEmpty() ? 0 : reply.count('\r') + 1));
    QByteArray joined;
    for (qsizetype number = 1; number <= lines.count(); ++number) {
        if (number > 1)
            joined += '\r';
        joined += lines.line(number);
    }
    FUZZ_CHECK(joined == reply);
    for (const qsizetype missing :
         {qsizetype(-1), qsizetype(0), lines.count() + 1, std::numeric_limits<qsizetype>::max()}) {
        FUZZ_CHECK(lines.line(missing).isEmpty());
    }

    for (qsizetype number = 1; number <= lines.count(); ++number) {
        const QByteArrayView line = lines.line(number);
        checkTrimmed(line);
        checkCleaned(line);
        checkLeadingNumber(line);
        checkRounding(leadingNumberValue(line));
    }

    // Any double at all, NaNs and infinities included, rounds to a defined whole number.
    double raw = 0;
    std::memcpy(&raw, data, std::min(size, sizeof raw));
    checkRounding(raw);
    return 0;
}

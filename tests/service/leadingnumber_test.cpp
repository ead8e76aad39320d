/*
 * Checks leadingNumberValue, which reads the number a text begins with as a double, against a
 * table of texts. It also checks roundHalfEven, which turns a double into a qint64 with ties going
 * to the even neighbour and out-of-range values pinned to the limits. A last test feeds mantissas
 * over a million digits long, to check that the exponent does not pull an overflowing or
 * underflowing value back into range.
 */
#include "service/leadingnumber.h"

#include "tests/service/bytesprinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

using namespace VeltranoService;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct ValueCase {
    const char* text;
    double value;
};

// Escapes the text, so cases that differ only in CR, LF or tab are told apart.
void PrintTo(const ValueCase& c, std::ostream* os) {
    ::PrintTo(QByteArrayView(c.text), os);
}

class LeadingNumberValue : public testing::TestWithParam<ValueCase> {};

// Doubles are compared exactly, so "1.2.3" must give the very same double as the literal 1.2.
TEST_P(LeadingNumberValue, readsTheNumberTheTextBeginsWith) {
    EXPECT_EQ(leadingNumberValue(GetParam().text), GetParam().value) << "text: " << GetParam().text;
}

// Worked cases: " 1 2" gives 12 because blanks inside the number are skipped. "\r5" gives 0
// because CR stops reading before any digit. "&O18" gives 1 because 8 is no octal digit. "1e+"
// gives 1 because an exponent without digits is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberValue,
    testing::Values(
        // No number at all.
        ValueCase{"", 0}, ValueCase{"abc", 0}, ValueCase{"+", 0}, ValueCase{"-", 0},
        ValueCase{".", 0}, ValueCase{"Timeout", 0}, ValueCase{"\r5", 0},
        // Plain numbers and what ends them.
        ValueCase{"00", 0}, ValueCase{"5", 5}, ValueCase{"-1", -1}, ValueCase{"+7", 7},
        ValueCase{"12abc", 12}, ValueCase{"3|x", 3}, ValueCase{"1.2.3", 1.2}, ValueCase{"4\r9", 4},
        // Blanks are skipped anywhere, CR is not a blank.
        ValueCase{"  42  ", 42}, ValueCase{" 1 2", 12}, ValueCase{"\n7", 7},
        ValueCase{"\t-\t3", -3}, ValueCase{"1 . 5", 1.5}, ValueCase{"1E 3", 1000},
        // Fractions and exponents.
        ValueCase{"1.5", 1.5}, ValueCase{"-.5", -0.5}, ValueCase{"5.", 5}, ValueCase{"1E3", 1000},
        ValueCase{"1e3", 1000}, ValueCase{"1D3", 1000}, ValueCase{"2.5d-1", 0.25},
        ValueCase{"1e", 1}, ValueCase{"1e+", 1}, ValueCase{"1Ex", 1},
        // Hexadecimal and octal whole numbers.
        ValueCase{"&H1F", 31}, ValueCase{"&h1f", 31}, ValueCase{"&O17", 15}, ValueCase{"&O18", 1},
        ValueCase{"&H", 0}, ValueCase{"&X1", 0}, ValueCase{"-&H1", 0},
        // Beyond the double range.
        ValueCase{"1e400", kInfinity}, ValueCase{"-1e400", -kInfinity}, ValueCase{"1e-400", 0},
        ValueCase{"0.5e99999999999999999999", kInfinity}));

struct RoundingCase {
    double value;
    qint64 rounded;
};

// Seventeen significant digits show each double precisely enough to tell it from its neighbours.
void PrintTo(const RoundingCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.value;
}

class RoundHalfEven : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundHalfEven, roundsHalvesToEvenAndSaturates) {
    EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().rounded) << "value: " << GetParam().value;
}

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// 9223372036854774784 is 2^63 minus 1024, the largest double below 2^63, and converts exactly.
// 2^63 itself lies past qint64's maximum and saturates, while -2^63 is exactly the minimum. NaN
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHalfEven,
    testing::Values(RoundingCase{0.5, 0}, RoundingCase{1.5, 2}, RoundingCase{2.5, 2},
                    RoundingCase{3.5, 4}, RoundingCase{-0.5, 0}, RoundingCase{-2.5, -2},
                    RoundingCase{-3.5, -4}, RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3},
                    RoundingCase{-2.6, -3},
                    RoundingCase{9223372036854774784.0, 9223372036854774784},
                    RoundingCase{9223372036854775808.0, kInt64Max},
                    RoundingCase{-9223372036854775808.0, kInt64Min}, RoundingCase{1e300, kInt64Max},
                    RoundingCase{-1e300, kInt64Min}, RoundingCase{kInfinity, kInt64Max},
                    RoundingCase{-kInfinity, kInt64Min},
                    RoundingCase{std::numeric_limits<double>::quiet_NaN(), 0}));

TEST(LeadingNumberValueRange, aLongMantissaOverflowsWhateverItsExponent) {
    // 10^1500000 * 10^-1000200 is still far beyond the double range; far below it the other way.
    const QByteArray zeros(1'500'000, '0');
    // The mantissa is 10^1500000; with exponent -1000200 the value is 10^499800, which still
    // overflows to infinity.
    EXPECT_EQ(leadingNumberValue("1" + zeros + "e-1000200"), kInfinity);
    EXPECT_EQ(leadingNumberValue("-1" + zeros + "D-1000200"), -kInfinity);
    // Here 10^-1500001 times 10^1000200 is 10^-499801, which underflows to zero.
    EXPECT_EQ(leadingNumberValue("0." + zeros + "1e1000200"), 0);
}

} // namespace

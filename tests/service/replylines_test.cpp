/*
 * Pins the line cutting and trimming the export relies on. ReplyLines splits at CR alone and
 * serves 1-based lines in any order, trimSpaces strips only spaces at the ends, and cleanedLine
 * removes every CR and LF before trimming.
 */
#include "service/replylines.h"

#include "tests/service/bytesprinter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VeltranoService;

namespace {

struct LinesCase {
    QByteArray reply;
    std::vector<QByteArray> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    ::PrintTo(c.reply, os);
}

class ReplyLinesCut : public testing::TestWithParam<LinesCase> {};

// Reading forward and then backward checks that line(n) does not depend on the call before it. The
// numbers 0 and count()+1 lie outside the range and give an empty line.
TEST_P(ReplyLinesCut, cutsAtCarriageReturnsOnlyInAnyReadingOrder) {
    const ReplyLines lines(GetParam().reply);
    const std::vector<QByteArray>& expected = GetParam().lines;
    ASSERT_EQ(lines.count(), qsizetype(expected.size()));
    for (qsizetype number = 1; number <= lines.count(); ++number)
        EXPECT_EQ(lines.line(number), expected[number - 1]) << "line " << number;
    for (qsizetype number = lines.count(); number >= 1; --number)
        EXPECT_EQ(lines.line(number), expected[number - 1]) << "line " << number << " backwards";
    EXPECT_TRUE(lines.line(0).isEmpty());
    EXPECT_TRUE(lines.line(lines.count() + 1).isEmpty());
}

// An empty reply has no lines, but each CR adds one: "\r" gives two empty lines. In "00\r\n2\r\n"
// the LF after each CR stays at the start of the next line.
INSTANTIATE_TEST_SUITE_P(Cases, ReplyLinesCut,
                         testing::Values(LinesCase{"", {}}, LinesCase{"00", {"00"}},
                                         LinesCase{"\r", {"", ""}},
                                         LinesCase{"00\r\n2\r\n", {"00", "\n2", "\n"}},
                                         LinesCase{"a\rb\r", {"a", "b", ""}},
                                         LinesCase{"a\nb\nc", {"a\nb\nc"}},
                                         LinesCase{"\r\r x \r", {"", "", " x ", ""}}));

TEST(TrimSpaces, removesSpacesOnlyAtBothEnds) {
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"", ""},           {"   ", ""},        {"  a b  ", "a b"},
        {"\ta\t", "\ta\t"}, {" \n x ", "\n x"}, {"x\r ", "x\r"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trimSpaces(text), trimmed) << "text: " << ::testing::PrintToString(text);
}

// Removal comes before trimming, so " a \n b " keeps both inner spaces, and bytes above 127 pass
// unchanged.
TEST(CleanedLine, dropsLineBreaksEverywhereThenTrimsSpaces) {
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"", ""},
        {"\n", ""},
        {"\n r1 ", "r1"},
        {" \n r1 \r\n ", "r1"},
        {" \tx\t ", "\tx\t"},
        {"a\r\nb", "ab"},
        {" a \n b ", "a  b"},
        {"r\xc3\xa9", "r\xc3\xa9"},
        {"a\nb\rc\n\nd\r\re", "abcde"},
        {"x \r\n y\n\r z", "x  y z"},
    };
    for (const auto& [line, cleaned] : cases)
        EXPECT_EQ(cleanedLine(line), cleaned) << "line: " << ::testing::PrintToString(line);
}

} // namespace

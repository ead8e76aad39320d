#include "service/mailingtable.h"

#include "tests/service/bytesprinter.h"
#include "tests/service/mailingtableslots.h"

#include <gtest/gtest.h>

using namespace VeltranoService;

namespace {

struct TableCase {
    const char* what;
    QByteArray reply;
    QList<QByteArray> codes;
    QList<QByteArray> names;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.what;
}

class MailingTableParse : public testing::TestWithParam<TableCase> {};

TEST_P(MailingTableParse, fillsSlotsOneToTheCount) {
    const MailingTable table = parseMailingTable(GetParam().reply);
    EXPECT_EQ(codesOf(table), GetParam().codes) << GetParam().what;
    EXPECT_EQ(namesOf(table), GetParam().names) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailingTableParse,
    testing::Values(
        TableCase{"codes keep the LF of the CR LF break",
                  "00\r\n2\r\nA1|First\r\nB2|Second\r\n",
                  {"", "\nA1", "\nB2"},
                  {"", "First", "Second"}},
        TableCase{"a count past the entries reads the final lone LF as a code",
                  "00\r\n3\r\nA1|First\r\nB2|Second\r\n",
                  {"", "\nA1", "\nB2", "\n"},
                  {"", "First", "Second", ""}},
        TableCase{"missing lines give empty entries",
                  "00\r\n3\r\nA1|First\r\nB2|Second",
                  {"", "\nA1", "\nB2", ""},
                  {"", "First", "Second", ""}},
        TableCase{"an entry without a bar is all code", "00\r\n1\r\nA1", {"", "\nA1"}, {"", ""}},
        TableCase{"text after a second bar is ignored",
                  "00\r\n1\r\nA1|Name|extra|more",
                  {"", "\nA1"},
                  {"", "Name"}},
        TableCase{"codes and names are not trimmed",
                  "00\r\n1\r\n A1 | Spring 2026 |",
                  {"", "\n A1 "},
                  {"", " Spring 2026 "}},
        TableCase{
            "an empty line leaves its entry empty", "00\r2\r\rB|b\r", {"", "", "B"}, {"", "", "b"}},
        TableCase{"an empty code and name", "00\r\n1\r\n|", {"", "\n"}, {"", ""}},
        TableCase{
            "extra entry lines are ignored", "00\r\n1\r\nA|a\r\nB|b\r\n", {"", "\nA"}, {"", "a"}},
        TableCase{"count 2.5 rounds to 2",
                  "00\r\n2.5\r\nA|a\r\nB|b\r\nC|c",
                  {"", "\nA", "\nB"},
                  {"", "a", "b"}},
        TableCase{"count 3.5 rounds to 4",
                  "00\r\n3.5\r\nA|a\r\nB|b\r\nC|c",
                  {"", "\nA", "\nB", "\nC", ""},
                  {"", "a", "b", "c", ""}},
        TableCase{"count 0", "00\r\n0\r\nA|a\r\n", {""}, {""}},
        TableCase{"a count line without a number", "00\r\nmany\r\nA|a\r\n", {""}, {""}},
        TableCase{"no count line", "00", {""}, {""}},
        TableCase{"a negative count gives no slots", "00\r\n-1\r\nA|a\r\n", {}, {}}));

TEST(MailingTableParse, rowsAreTheSlotsAfterSlotZero) {
    EXPECT_EQ(parseMailingTable("00\r\n2\r\nA|a\r\nB|b").mailingCount(), 2);
    EXPECT_EQ(parseMailingTable("00\r\n0").mailingCount(), 0);
    EXPECT_EQ(parseMailingTable("00\r\n-4").mailingCount(), 0);
}

QByteArray mailingReply(QByteArrayView countLine, int entries) {
    QByteArray reply = "00\r\n" + countLine.toByteArray() + "\r\n";
    for (int k = 1; k <= entries; ++k)
        reply += "M" + QByteArray::number(k) + "|Mailing " + QByteArray::number(k) + "\r\n";
    return reply;
}

TEST(MailingTableParse, honoursCountsUpToTheOldLimitWithEmptyRows) {
    const MailingTable table = parseMailingTable(mailingReply("32766", 1));
    ASSERT_EQ(table.mailingCount(), honouredMailingCount);
    EXPECT_EQ(table.code(1), "\nM1");
    EXPECT_EQ(table.code(2), "\n");
    EXPECT_EQ(table.code(honouredMailingCount), "");
}

TEST(MailingTableParse, hugeCountWithATinyReplyAllocatesOnlyUpToTheOldLimit) {
    for (const char* count : {"1e12", "9223372036854775807", "1e400", "&HFFFFFFFFFFFFFFFFFFFF"}) {
        const MailingTable table = parseMailingTable(mailingReply(count, 2));
        EXPECT_EQ(table.slotCount(), honouredMailingCount + 1) << count;
        EXPECT_EQ(table.name(2), "Mailing 2") << count;
    }
}

TEST(MailingTableParse, readsListsLongerThanTheOldLimitWhenTheReplyCarriesThem) {
    const MailingTable all = parseMailingTable(mailingReply("40000", 40000));
    ASSERT_EQ(all.mailingCount(), 40000);
    EXPECT_EQ(all.code(40000), "\nM40000");
    EXPECT_EQ(all.name(40000), "Mailing 40000");

    // 35,000 entries and the final lone LF: the count is cut to the lines carried.
    const MailingTable carried = parseMailingTable(mailingReply("1e9", 35000));
    ASSERT_EQ(carried.mailingCount(), 35001);
    EXPECT_EQ(carried.name(35000), "Mailing 35000");
    EXPECT_EQ(carried.code(35001), "\n");
}

} // namespace

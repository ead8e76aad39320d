/*
 * Runs the shared reply cases through parseMailingTable and compares whole slot lists, then checks
 * mailingCount and how counts are capped. A count larger than the reply can fill is honoured only
 * up to kHonouredMailingCount, yet a reply that actually carries more entries is read to the end.
 */
#include "service/mailingtable.h"

#include "tests/service/bytesprinter.h"
#include "tests/service/mailingreplycases.h"
#include "tests/service/mailingtableslots.h"

#include <gtest/gtest.h>

using namespace VeltranoService;

namespace {

class MailingTableParse : public testing::TestWithParam<MailingReplyCase> {};

TEST_P(MailingTableParse, fillsSlotsOneToTheCount) {
    const MailingTable table = parseMailingTable(GetParam().reply);
    EXPECT_EQ(codesOf(table), GetParam().codes);
    EXPECT_EQ(namesOf(table), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Replies, MailingTableParse, testing::ValuesIn(kMailingReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// mailingCount excludes slot 0, and it is zero when a negative count left no slots.
TEST(MailingTableParse, rowsAreTheSlotsAfterSlotZero) {
    EXPECT_EQ(parseMailingTable("00\r\n2\r\nA|a\r\nB|b").mailingCount(), 2);
    EXPECT_EQ(parseMailingTable("00\r\n0").mailingCount(), 0);
    EXPECT_EQ(parseMailingTable("00\r\n-4").mailingCount(), 0);
}

// Builds a success reply with the given count line and entries M1|Mailing 1 upward, each ending in
// CR LF.
QByteArray mailingReply(QByteArrayView countLine, int entries) {
    QByteArray reply = "00\r\n" + countLine.toByteArray() + "\r\n";
    for (int k = 1; k <= entries; ++k)
        reply += "M" + QByteArray::number(k) + "|Mailing " + QByteArray::number(k) + "\r\n";
    return reply;
}

// Slot 1 is the only entry and slot 2 the lone LF after its CR LF. Every slot after that is empty,
// up to the honoured count.
TEST(MailingTableParse, honoursCountsUpToTheOldLimitWithEmptyRows) {
    const MailingTable table = parseMailingTable(mailingReply("32766", 1));
    ASSERT_EQ(table.mailingCount(), kHonouredMailingCount);
    EXPECT_EQ(table.code(1), "\nM1");
    EXPECT_EQ(table.code(2), "\n");
    EXPECT_EQ(table.code(kHonouredMailingCount), "");
}

// Counts of a trillion, qint64's maximum, infinity and a hex value wider than 64 bits all stop at
// the honoured count, plus slot 0.
TEST(MailingTableParse, hugeCountWithATinyReplyAllocatesOnlyUpToTheOldLimit) {
    for (const char* count : {"1e12", "9223372036854775807", "1e400", "&HFFFFFFFFFFFFFFFFFFFF"}) {
        const MailingTable table = parseMailingTable(mailingReply(count, 2));
        EXPECT_EQ(table.slotCount(), kHonouredMailingCount + 1) << count;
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

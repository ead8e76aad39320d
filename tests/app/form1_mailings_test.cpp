// The mailing list as loaded at sign-in: the mailing table and the rows of the list.
#include "tests/app/form1fixture.h"
#include "tests/service/mailingtableslots.h"

namespace {

// One sign-in reply and the mailing table it should produce; codes and names are parallel lists
// indexed by slot.
struct MailingsCase {
    const char* name;
    QByteArray reply;
    QList<QByteArray> codes; // slot 0 first
    QList<QByteArray> names;
};

// Found by gtest, so a failing case is reported by its name rather than by its raw bytes.
void PrintTo(const MailingsCase& c, std::ostream* out) {
    *out << c.name;
}

// Turns the expected UTF-8 names into QStrings so they compare with the texts the list rows show.
QStringList decoded(const QList<QByteArray>& names) {
    QStringList texts;
    for (const QByteArray& name : names)
        texts << QString::fromUtf8(name);
    return texts;
}

class Form1MailingsTest : public Form1Fixture,
                          public ::testing::WithParamInterface<MailingsCase> {};

TEST_P(Form1MailingsTest, fillsTheTableAndListsTheNamesInOrder) {
    const MailingsCase& c = GetParam();
    signIn(c.reply);

    EXPECT_EQ(codesOf(window->mailings()), c.codes);
    EXPECT_EQ(namesOf(window->mailings()), c.names);
    // Row r shows the name of slot r + 1.
    EXPECT_EQ(rowTexts(), decoded(c.names.mid(1)));
    // None of these replies, the malformed ones included, may raise a message to the user.
    EXPECT_TRUE(prompts.messages().empty());
}

// Traced from the cases: the count line sets the number of slots after the empty slot 0, rounding
// half to even (2.5 gives 2, 3.5 gives 4). Slots past the entries get code "\n" and name "" while
// a line break remains, and code "" once the reply has ended. A name is the text between the first
// bar and any second one, spaces kept. A negative count leaves no slots at all, not even slot 0.
INSTANTIATE_TEST_SUITE_P(
    Replies, Form1MailingsTest,
    ::testing::Values(
        MailingsCase{"linesEndedByCrLf",
                     "00\r\n2\r\nA1|First\r\nB2|Second\r\n",
                     {"", "\nA1", "\nB2"},
                     {"", "First", "Second"}},
        MailingsCase{"countBeyondTheEntries",
                     "00\r\n3\r\nA1|First\r\nB2|Second\r\n",
                     {"", "\nA1", "\nB2", "\n"},
                     {"", "First", "Second", ""}},
        MailingsCase{"countBeyondTheEntriesWithoutFinalBreak",
                     "00\r\n3\r\nA1|First\r\nB2|Second",
                     {"", "\nA1", "\nB2", ""},
                     {"", "First", "Second", ""}},
        MailingsCase{"entryWithoutBar", "00\r\n1\r\nA1\r\n", {"", "\nA1"}, {"", ""}},
        MailingsCase{
            "entryWithTwoBars", "00\r\n1\r\nA1| Name |rest\r\n", {"", "\nA1"}, {"", " Name "}},
        MailingsCase{"nameInUtf8",
                     "00\r\n1\r\nX|Fr\xC3\xBChling \xE2\x82\xAC\r\n",
                     {"", "\nX"},
                     {"", "Fr\xC3\xBChling \xE2\x82\xAC"}},
        MailingsCase{"countZero", "00\r\n0\r\nA1|First\r\n", {""}, {""}},
        MailingsCase{"countNotANumber", "00\r\nmany\r\nA1|First\r\n", {""}, {""}},
        MailingsCase{"noCountLine", "00", {""}, {""}},
        MailingsCase{"negativeCount", "00\r\n-2\r\nA1|First\r\n", {}, {}},
        MailingsCase{"countHalfRoundsDownToEven",
                     "00\r\n2.5\r\na|1\r\nb|2\r\nc|3\r\nd|4\r\n",
                     {"", "\na", "\nb"},
                     {"", "1", "2"}},
        MailingsCase{"countHalfRoundsUpToEven",
                     "00\r\n3.5\r\na|1\r\nb|2\r\nc|3\r\nd|4\r\n",
                     {"", "\na", "\nb", "\nc", "\nd"},
                     {"", "1", "2", "3", "4"}},
        MailingsCase{
            "moreEntriesThanTheCount", "00\r\n1\r\na|1\r\nb|2\r\n", {"", "\na"}, {"", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

using Form1LargeMailingListTest = Form1Fixture;

TEST_F(Form1LargeMailingListTest, listsAHundredThousandMailings) {
    constexpr int count = 100'000;
    // The reply is built without a trailing line break, so the last entry ends the text.
    QByteArray reply = "00\r\n" + QByteArray::number(count);
    for (int k = 1; k <= count; ++k)
        reply += "\r\nC" + QByteArray::number(k) + "|Mailing " + QByteArray::number(k);
    signIn(reply);

    const VeltranoService::MailingTable& table = window->mailings();
    // One slot more than the count, for the empty slot 0.
    ASSERT_EQ(table.slotCount(), count + 1);
    ASSERT_EQ(rowCount(), count);
    for (int row = 0; row < count; ++row) {
        const QByteArray number = QByteArray::number(row + 1);
        ASSERT_EQ(table.code(row + 1), "\nC" + number);
        ASSERT_EQ(rowText(row), "Mailing " + number);
    }

    // The last row still leads to its own mailing.
    server.answer(recipientsPath, "00\r\n0\r\n");
    // The request carries the code without the line break it is stored with, since "&m=" must be
    // followed directly by "C".
    clickRow(count - 1);
    click(cmdDownload());
    ASSERT_EQ(requestsTo(recipientsPath).size(), 1);
    EXPECT_TRUE(requestsTo(recipientsPath).front().body.contains("&m=C100000&"));
}

} // namespace

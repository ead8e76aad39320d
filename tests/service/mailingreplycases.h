/*
 * Each case pairs a reply with the expected code and name of every slot. The two lists are
 * parallel and hold one element per slot, so their length also checks how many slots the parser
 * made.
 */
#pragma once

// Mailing-list replies and the table each one gives: read by the table's own tests and by the
// window's, which also lists the names.
#include <QByteArray>
#include <QList>

#include <ostream>

struct MailingReplyCase {
    const char* name;
    QByteArray reply;
    QList<QByteArray> codes; // slot 0 first
    QList<QByteArray> names;
};

// Prints only the case name, which is all a failure message needs to identify the case.
inline void PrintTo(const MailingReplyCase& c, std::ostream* out) {
    *out << c.name;
}

// Lines break at CR, so the LF of a CR LF starts the next line and codes begin with it, while
// names follow the bar; bare-CR replies give codes without an LF. The count is rounded half to
// even, so 2.5 reads two entries and 3.5 reads four. A trailing CR LF leaves a lone LF line that
// is read as a code, and missing lines give empty entries. A negative count gives no slots at all,
// not even slot 0.
inline const MailingReplyCase kMailingReplyCases[] = {
    {"codesKeepTheLfOfTheCrLfBreak",
     "00\r\n2\r\nA1|First\r\nB2|Second\r\n",
     {"", "\nA1", "\nB2"},
     {"", "First", "Second"}},
    {"countPastTheEntriesReadsTheFinalLoneLfAsACode",
     "00\r\n3\r\nA1|First\r\nB2|Second\r\n",
     {"", "\nA1", "\nB2", "\n"},
     {"", "First", "Second", ""}},
    {"missingLinesGiveEmptyEntries",
     "00\r\n3\r\nA1|First\r\nB2|Second",
     {"", "\nA1", "\nB2", ""},
     {"", "First", "Second", ""}},
    {"entryWithoutBarIsAllCode", "00\r\n1\r\nA1\r\n", {"", "\nA1"}, {"", ""}},
    {"lastEntryWithoutBarIsAllCode", "00\r\n1\r\nA1", {"", "\nA1"}, {"", ""}},
    {"textAfterASecondBarIsIgnored", "00\r\n1\r\nA1| Name |rest\r\n", {"", "\nA1"}, {"", " Name "}},
    {"textAfterAThirdBarIsIgnored", "00\r\n1\r\nA1|Name|extra|more", {"", "\nA1"}, {"", "Name"}},
    {"codesAndNamesAreNotTrimmed",
     "00\r\n1\r\n A1 | Spring 2026 |",
     {"", "\n A1 "},
     {"", " Spring 2026 "}},
    {"nameInUtf8",
     "00\r\n1\r\nX|Fr\xC3\xBChling \xE2\x82\xAC\r\n",
     {"", "\nX"},
     {"", "Fr\xC3\xBChling \xE2\x82\xAC"}},
    {"emptyLineLeavesItsEntryEmpty", "00\r2\r\rB|b\r", {"", "", "B"}, {"", "", "b"}},
    {"emptyCodeAndName", "00\r\n1\r\n|", {"", "\n"}, {"", ""}},
    {"moreEntriesThanTheCountAreIgnored", "00\r\n1\r\na|1\r\nb|2\r\n", {"", "\na"}, {"", "1"}},
    {"countHalfRoundsDownToEven",
     "00\r\n2.5\r\na|1\r\nb|2\r\nc|3\r\nd|4\r\n",
     {"", "\na", "\nb"},
     {"", "1", "2"}},
    {"countHalfRoundsUpToEven",
     "00\r\n3.5\r\na|1\r\nb|2\r\nc|3\r\nd|4\r\n",
     {"", "\na", "\nb", "\nc", "\nd"},
     {"", "1", "2", "3", "4"}},
    {"countHalfRoundsUpPastTheEntries",
     "00\r\n3.5\r\nA|a\r\nB|b\r\nC|c",
     {"", "\nA", "\nB", "\nC", ""},
     {"", "a", "b", "c", ""}},
    {"countZero", "00\r\n0\r\nA1|First\r\n", {""}, {""}},
    {"countLineWithoutANumber", "00\r\nmany\r\nA1|First\r\n", {""}, {""}},
    {"noCountLine", "00", {""}, {""}},
    {"negativeCountGivesNoSlots", "00\r\n-2\r\nA1|First\r\n", {}, {}},
};

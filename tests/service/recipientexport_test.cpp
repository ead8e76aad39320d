/*
 * Checks how recipientExportText turns a mailing service's reply into export text. A good reply
 * becomes a ten-digit recipient count followed by the cleaned recipient lines joined with CR LF; a
 * reply whose status line is not "00" gives an empty text. The table cases cover breaks, trimming
 * and failures. The count cases pin how the count line is read, rounded and clamped, and how
 * savedRecipientCount and exportFileBody read the prefix back. Large tests bound the memory the
 * conversion may take, check that writing over the reply as it reads still cleans each line on its
 * own, and push a million recipients through in order.
 */
#include "service/recipientexport.h"

#include "service/replylines.h"

#include "tests/service/bytesprinter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <utility>

using namespace VeltranoService;

namespace {

// One reply and the export text expected from it; what labels the case in failure messages and,
// through PrintTo, in the printed parameter.
struct ExportCase {
    const char* what;
    QByteArray reply;
    QByteArray exportText;
};

// Prints only the label, so a failing case is named instead of dumped as raw bytes.
void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.what;
}

class RecipientExport : public testing::TestWithParam<ExportCase> {};

TEST_P(RecipientExport, joinsCleanedRecipientLinesAfterTheCount) {
    EXPECT_EQ(recipientExportText(GetParam().reply), GetParam().exportText) << GetParam().what;
}

// As the Download click makes it, in the reply's own buffer; a reply that is no success stays for
// the message.
TEST_P(RecipientExport, isTheSameInTheRepliesOwnBufferWhichAFailureLeavesAsItWas) {
    // Copying the parameter's reply and then detaching it gives the test a buffer no other
    // QByteArray shares, so the function may write into it as it would into a live reply.
    QByteArray reply = GetParam().reply;
    reply.detach();
    EXPECT_EQ(recipientExportText(std::move(reply)), GetParam().exportText) << GetParam().what;
    // The untouched reply is checked only for failures; a success is not checked here.
    if (GetParam().exportText.isEmpty()) {
        EXPECT_EQ(reply, GetParam().reply) << GetParam().what; // only a success is taken
    }
}

// Trace of the first case: cutting at CR gives "00", "\n3", "\nr1", "\nr2", "\nr3" and "\n".
// Cleaning drops the LFs, "00" passes, 3 becomes "0000000003", and the empty last line still gets
// a CR LF, hence the trailing break. "00\n1\nr1\n" holds no CR, so it is one line that cleans to
// "001r1", not "00", and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipientExport,
    testing::Values(
        ExportCase{"a final CR LF leaves an empty last line", "00\r\n3\r\nr1\r\nr2\r\nr3\r\n",
                   "0000000003r1\r\nr2\r\nr3\r\n"},
        ExportCase{"no final break", "00\r\n3\r\nr1\r\nr2\r\nr3", "0000000003r1\r\nr2\r\nr3"},
        ExportCase{"status alone", "00", "0000000000"},
        ExportCase{"status and count alone", "00\r\n4\r\n", "0000000004"},
        ExportCase{"the announced count is kept", "00\r\n5\r\na\r\nb\r\nc",
                   "0000000005a\r\nb\r\nc"},
        ExportCase{"spaces around a recipient go, tabs stay",
                   "00\r\n2\r\n  r1@example.com  \r\n\tr2\t", "0000000002r1@example.com\r\n\tr2\t"},
        ExportCase{"an empty recipient line stays", "00\r\n2\r\na\r\n\r\nb",
                   "0000000002a\r\n\r\nb"},
        ExportCase{"CR-only breaks", "00\r1\rr1\rr2", "0000000001r1\r\nr2"},
        ExportCase{"CR-only breaks after a long count line, so the text outgrows the reply",
                   "00\r\n1000000000\r\na\rb\rc\rd\re\rf\rg\rh\ri\rj\rk",
                   "1000000000a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk"},
        ExportCase{"LFs inside a recipient line go", "00\r\n2\r\na\nb\n\r\n\nc",
                   "0000000002ab\r\nc"},
        ExportCase{"recipient bytes are not recoded", "00\r\n1\r\n\xff\xfe caf\xe9\r\n",
                   "0000000001\xff\xfe caf\xe9\r\n"},
        ExportCase{"the status is read without its LFs", "\n 00 \r\n1\r\nx", "0000000001x"},
        // Failures give an empty text.
        ExportCase{"LF-only breaks are one line", "00\n1\nr1\n", ""},
        ExportCase{"service failure", "5\r\nUnknown mailing\r\n", ""},
        ExportCase{"empty reply", "", ""}, ExportCase{"time-out", "Timeout", ""},
        ExportCase{"three zeros", "000\r\n1\r\nx", ""}));

// A count line, the ten-character prefix it must become, and the value savedRecipientCount reads
// back from that prefix.
struct CountCase {
    QByteArray countLine;
    QByteArray prefix;
    qint64 savedCount;
};

// Names the case by its count line, printed through the byte printer.
void PrintTo(const CountCase& c, std::ostream* os) {
    ::PrintTo(c.countLine, os);
}

class RecipientCount : public testing::TestWithParam<CountCase> {};

// The lone recipient "r1" checks that the prefix is exactly ten bytes, since exportFileBody must
// start right after it.
TEST_P(RecipientCount, isAlwaysTenDigitsAndReadsBack) {
    const QByteArray text = recipientExportText("00\r\n" + GetParam().countLine + "\r\nr1");
    EXPECT_EQ(text, GetParam().prefix + "r1");
    EXPECT_EQ(savedRecipientCount(text), GetParam().savedCount);
    EXPECT_EQ(exportFileBody(text), "r1");
}

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), "&H10" reads as hex 16 and inner
// spaces are dropped. Unreadable or negative counts give 0, 2147483648 shows counts beyond 32
// bits, and anything above 9999999999, 1e400 included, is clamped to it, so the prefix never grows
// past ten digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipientCount,
    testing::Values(CountCase{"3", "0000000003", 3}, CountCase{" 1 2 ", "0000000012", 12},
                    CountCase{"&H10", "0000000016", 16}, CountCase{"2.5", "0000000002", 2},
                    CountCase{"3.5", "0000000004", 4}, CountCase{"x", "0000000000", 0},
                    CountCase{"", "0000000000", 0}, CountCase{"-3", "0000000000", 0},
                    CountCase{"-1e400", "0000000000", 0},
                    CountCase{"2147483648", "2147483648", 2147483648},
                    CountCase{"9999999999", "9999999999", 9999999999},
                    CountCase{"10000000000", "9999999999", 9999999999},
                    CountCase{"1e400", "9999999999", 9999999999}));

// Gives the process's current virtual size in bytes: VmSize is in kB, so "VmSize:  123456 kB"
// yields 123456 × 1024. Without the file or the line it gives RLIM_INFINITY.
rlim_t addressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return RLIM_INFINITY;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').constFirst().toLongLong()) * 1024;
    }
    return RLIM_INFINITY;
}

// The text of a long line that a count line shorter than the prefix runs ahead of is made beside
// the reply in one buffer the size of the rest, not held back whole and copied again.
TEST(RecipientExport, aLongLineBehindAShortCountLineTakesOneBufferBesideTheReply) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator ends the program when memory runs out, where "
                    "the C library's reports the failure";
#endif
    // 64 MiB, as 64 shifted left by 20 bits.
    constexpr qsizetype kLine = qsizetype(64) << 20;
    QByteArray reply = "00\r1\r" + QByteArray(kLine, 'x');
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    // The address space may grow by 1.25 times the line, 80 MiB for a 64 MiB line. That leaves
    // room for one buffer the size of the reply but not two, so a second copy raises
    // std::bad_alloc.
    const rlimit limited{addressSpace() + rlim_t(kLine) * 5 / 4, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    QByteArray text;
    try {
        // The reply is 5 bytes of head plus the line, while the text is the ten-byte prefix plus
        // the line, 5 bytes longer, so the text outgrows the reply's buffer.
        text = recipientExportText(std::move(reply));
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "more than one buffer of the reply's size was taken beside it";
    }
    // The old limit comes back before any check of the text, so the later tests get their full
    // address space.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_EQ(text, "0000000001" + QByteArray(kLine, 'x'));
}

// The text is written over the reply as it is read: long lists whose text runs ahead of the reply
// (a short count line, bare CR breaks that become CR LF) must come out as their lines cleaned one
// by one, as a plain split makes them.
TEST(RecipientExport, longListsOfEveryKindOfBreakAreTheirLinesCleanedOneByOne) {
    struct ListCase {
        const char* what;
        QByteArray head;
        QByteArray prefix;
        // The break before line k and line k itself.
        QByteArray (*line)(int k);
    };
    // Each list is "first" and then 20000 more lines. Across the four kinds, the prefix outgrows a
    // short count line, bare CRs must each become CR LF, the two breaks alternate, and every fifth
    // line needs cleaning.
    const ListCase cases[] = {
        {"CR LF breaks after a count line shorter than the prefix", "00\r\n0\r\n", "0000000000",
         [](int k) {
             return "\r\nr" + QByteArray::number(k);
         }},
        {"bare CR breaks", "00\r7\r", "0000000007",
         [](int k) {
             return "\rr" + QByteArray::number(k);
         }},
        {"bare CR and CR LF breaks in turn", "00\r\n123456789\r\n", "0123456789",
         [](int k) {
             return (k % 2 ? "\rb" : "\r\nc") + QByteArray::number(k);
         }},
        {"lines to clean among lines as they are", "00\r\n9\r\n", "0000000009",
         [](int k) {
             // For k = 5 the line "\r\n  s \n t\n " must come out as "s  t": the CR ends the
             // previous line, the LFs go and the outer spaces are trimmed.
             return k % 5 ? "\r\nr" + QByteArray::number(k) : QByteArray("\r\n  s \n t\n ");
         }},
    };
    for (const ListCase& list : cases) {
        SCOPED_TRACE(list.what);
        QByteArray reply = list.head + "first";
        QByteArray expected = list.prefix + "first";
        for (int k = 1; k <= 20000; ++k) {
            const QByteArray line = list.line(k);
            reply += line;
            // mid(1) drops the CR that ends the previous line, leaving what ReplyLines would cut
            // out. The expected text is thus built by the plain split-and-clean that the in-place
            // writer must match.
            expected += "\r\n" + cleanedLine(line.mid(1));
        }

        EXPECT_EQ(recipientExportText(std::move(reply)), expected);
    }
}

TEST(RecipientExport, aMillionRecipientsReachTheFileBodyInOrder) {
    constexpr int recipients = 1'000'000;
    // The count line is written in full, so the prefix is "0001000000" and savedRecipientCount
    // must give 1000000.
    QByteArray reply = "00\r\n" + QByteArray::number(recipients) + "\r\n";
    for (int i = 1; i <= recipients; ++i)
        reply += "reader" + QByteArray::number(i) + "@example.com\r\n";

    const QByteArray text = recipientExportText(reply);
    EXPECT_EQ(savedRecipientCount(text), recipients);
    const QByteArrayView body = exportFileBody(text);
    EXPECT_TRUE(body.startsWith("reader1@example.com\r\nreader2@example.com\r\n"));
    EXPECT_TRUE(body.endsWith("\r\nreader1000000@example.com\r\n"));
    // Equal counts of CR LF and of LF show that every break in the body is CR LF and that each of
    // the million lines, the last included, ends with one.
    EXPECT_EQ(body.count("\r\n"), recipients);
    EXPECT_EQ(body.count('\n'), recipients);
}

} // namespace

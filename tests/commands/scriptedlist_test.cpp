// The list command: one mailing-list request, the mailings as lines, and the window's outcome for
// every reply the window meets at sign-in.
#include "tests/commands/scriptedfixture.h"

#include "service/mailingtable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// All of a string literal's bytes, NULs included.
template <std::size_t N> QByteArray bytes(const char (&literal)[N]) {
    // N - 1 drops only the literal's terminating NUL and keeps embedded ones. For example,
    // bytes("a\0b") is three bytes, while QByteArray("a\0b") would stop at "a".
    return QByteArray(literal, N - 1);
}

// A canned mailing-list reply and the exact bytes the command must print for it.
struct ListCase {
    const char* name;
    QByteArray reply;
    QByteArray output;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class ListTest : public ScriptedTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTest, printsEachMailingOnOneLineInTheOrderOfTheReply) {
    service().answer(kListMailingsPath, GetParam().reply);
    const Finished finished = runSignedIn({"list"});

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output, GetParam().output);
    EXPECT_EQ(finished.error, "");
    // Exactly one request must reach the mailing-list path for a single list run.
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 1) << "one request, not the window's two";
}

// Worked cases: a tab inside a field becomes a space, a line feed inside a code is dropped ("C\nD"
// gives "CD"), and one inside a name becomes a space ("x\ny\n" gives "x y "). Text after a second
// bar is dropped. A count of 2.5 gives two rows. A count of 3 over one entry adds two "\t\n" rows.
// Zero or negative counts print nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, ListTest,
    ::testing::Values(
        ListCase{"linesEndedByCrLf", "00\r\n2\r\nB2|Second\r\nA1|First\r\n",
                 "B2\tSecond\nA1\tFirst\n"},
        ListCase{"noFinalBreak", "00\r\n2\r\nA1|First\r\nB2|Second", "A1\tFirst\nB2\tSecond\n"},
        ListCase{"tabsAndLineFeedsInsideBecomeSpaces", "00\r\n2\r\nA\tB|Na\tme\r\nC\nD|x\ny\n\r\n",
                 "A B\tNa me\nCD\tx y \n"},
        ListCase{"bytesAsSent",
                 bytes("00\r\n3\r\nX|Fr\xC3\xBChling\r\n\xFF|Bad \xFE\r\nN|Nul\0inside\r\n"),
                 bytes("X\tFr\xC3\xBChling\n\xFF\tBad \xFE\nN\tNul\0inside\n")},
        ListCase{"spacesKept", "00\r\n1\r\n A1 | Name \r\n", " A1 \t Name \n"},
        ListCase{"entryWithTwoBars", "00\r\n1\r\nA1|Name|rest\r\n", "A1\tName\n"},
        ListCase{"entryWithoutBar", "00\r\n1\r\nA1\r\n", "A1\t\n"},
        ListCase{"countBeyondTheEntries", "00\r\n3\r\nA1|First\r\n", "A1\tFirst\n\t\n\t\n"},
        ListCase{"moreEntriesThanTheCount", "00\r\n1\r\na|1\r\nb|2\r\n", "a\t1\n"},
        ListCase{"countHalfRoundsToEven", "00\r\n2.5\r\na|1\r\nb|2\r\nc|3\r\n", "a\t1\nb\t2\n"},
        ListCase{"countZero", "00\r\n0\r\nA1|First\r\n", ""},
        ListCase{"negativeCount", "00\r\n-2\r\nA1|First\r\n", ""},
        ListCase{"noCountLine", "00", ""}),
    [](const auto& info) { return std::string(info.param.name); });

using ListRequestTest = ScriptedTest;

class JsonListTest : public ScriptedTest, public ::testing::WithParamInterface<ListCase> {};

// Both C and C.UTF-8 are tried, so that neither the plain C locale nor the UTF-8 one changes how
// texts are escaped.
TEST_P(JsonListTest, printsOneArrayWithTheTextsExactInEveryLocale) {
    service().answer(kListMailingsPath, GetParam().reply);
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        environment.insert("LC_ALL", locale);
        const Finished finished = runSignedIn({"list", "--json"});

        EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
        EXPECT_EQ(finished.output, GetParam().output);
        EXPECT_EQ(finished.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, JsonListTest,
    ::testing::Values(
        ListCase{"empty", "00\r\n0\r\n", "[]\n"},
        ListCase{"negativeCount", "00\r\n-2\r\nA1|First\r\n", "[]\n"},
        ListCase{"inTheOrderOfTheReply", "00\r\n2\r\nB2|Second\r\nA1|First",
                 "[\n{\"code\":\"B2\",\"name\":\"Second\"},\n{\"code\":\"A1\",\"name\":\"First\"}"
                 "\n]\n"},
        ListCase{"tabsEscapedAndLineFeedsOfCodesDroppedAsTheWindowSendsThem",
                 "00\r\n2\r\nA\tB|Na\tme\r\nC\nD|x\ny\n\r\n",
                 "[\n{\"code\":\"A\\tB\",\"name\":\"Na\\tme\"},\n"
                 "{\"code\":\"CD\",\"name\":\"x\\ny\\n\"}\n]\n"},
        ListCase{"quotesAndBackslashes", "00\r\n1\r\nQ\"1\\|say \"hi\" \\ bye\r\n",
                 "[\n{\"code\":\"Q\\\"1\\\\\",\"name\":\"say \\\"hi\\\" \\\\ bye\"}\n]\n"},
        ListCase{"controlCharacters", bytes("00\r\n1\r\n\x01\x1f|\x1b]52;c;eA==\x07 \0end\r\n"),
                 "[\n{\"code\":\"\\u0001\\u001f\",\"name\":\"\\u001b]52;c;eA==\\u0007 "
                 "\\u0000end\"}\n]\n"},
        ListCase{"bytesThatAreNotUtf8BecomeReplacementCharacters",
                 "00\r\n1\r\n\xFF|Fr\xC3\xBChling \xFE\xC3(\r\n",
                 "[\n{\"code\":\"\xEF\xBF\xBD\",\"name\":\"Fr\xC3\xBChling "
                 "\xEF\xBF\xBD\xEF\xBF\xBD(\"}\n]\n"},
        ListCase{"spacesKeptAndMissingFieldsEmpty", "00\r\n3\r\n A1 | Name \r\nB2\r\n",
                 "[\n{\"code\":\" A1 \",\"name\":\" Name \"},\n{\"code\":\"B2\",\"name\":\"\"},\n"
                 "{\"code\":\"\",\"name\":\"\"}\n]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A count far beyond the lines the reply carries makes no room for itself: under a bound on the
// address space, such a reply is still listed as the lines it carries.
TEST_F(ListRequestTest, aCountBeyondTheLinesCarriedTakesNoRoomOfItsOwn) {
#ifdef __SANITIZE_ADDRESS__
    // The skip applies only to builds with AddressSanitizer.
    GTEST_SKIP() << "AddressSanitizer's allocator ends the program when memory runs out, where "
                    "the C library's reports the failure";
#endif
    // A long count line, so that room for a mailing a byte would be four times the reply.
    constexpr qsizetype kReply = qsizetype(64) << 20;
    // Lines are separated by bare \r. The count line is "1e300" padded with 64 MiB of spaces.
    const QByteArray reply = "00\r1e300" + QByteArray(kReply, ' ') + "\rM1|Mailing one\r";
    service().trickle(kListMailingsPath, {reply, 2, std::chrono::milliseconds(1500)});
    // Room for the reply twice over, not five times.
    const Finished finished =
        runSignedInWithAddressSpaceBounded({"list"}, kListMailingsPath, rlim_t(kReply) * 2);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    // The honoured count: the one mailing carried, then empty rows.
    QByteArray expected = "M1\tMailing one\n";
    // The count is capped at VeltranoService::kHonouredMailingCount. The first row is the one
    // mailing carried, and each later row up to the cap is "\t\n".
    for (qsizetype row = 2; row <= VeltranoService::kHonouredMailingCount; ++row)
        expected += "\t\n";
    EXPECT_EQ(finished.output, expected);
}

// A name too long to print once more under a bound on the address space is a message and status 1,
// never an abort.
TEST_F(ListRequestTest, tooLittleMemoryToPrintANameIsAMessageNotACrash) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator ends the program when memory runs out, where "
                    "the C library's reports the failure";
#endif
    constexpr qsizetype kName = qsizetype(64) << 20;
    // The name is 64 MiB of 'x' and has no line ending.
    const QByteArray reply = "00\r1\rM1|" + QByteArray(kName, 'x');
    service().trickle(kListMailingsPath, {reply, 2, std::chrono::milliseconds(1500)});
    // Room for the rest of the reply and its handing over, not for the name printed once more.
    const Finished finished =
        runSignedInWithAddressSpaceBounded({"list"}, kListMailingsPath, rlim_t(kName) * 3 / 2);
    // The signal is printed so that a crash is told apart from a wrong status.
    EXPECT_EQ(finished.status, 1) << "ended by signal " << finished.signal;
    EXPECT_EQ(finished.error,
              printedMessage(QStringLiteral("The list could not be written: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(ENOMEM)))));
}

// 100000 mailings, each with a tab in its code and quotes in its name, must all parse back as one
// JSON array.
TEST_F(ListRequestTest, aLargeJsonListIsOneArrayOfEveryMailing) {
    constexpr int kMailings = 100000;
    QByteArray reply = "00\r\n" + QByteArray::number(kMailings) + "\r\n";
    for (int mailing = 0; mailing < kMailings; ++mailing)
        reply += "M\t" + QByteArray::number(mailing) + "|\"Mailing\"\r\n";
    service().answer(kListMailingsPath, reply);
    const Finished finished = runSignedIn({"list", "--json"});
    ASSERT_EQ(finished.status, 0) << finished.error.toStdString();

    QJsonParseError error{};
    const QJsonArray mailings = QJsonDocument::fromJson(finished.output, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(mailings.size(), kMailings);
    // Spot checks at the first, second, middle and last index cover both ends and the middle of
    // the array.
    for (const int mailing : {0, 1, kMailings / 2, kMailings - 1}) {
        EXPECT_EQ(mailings.at(mailing)["code"].toString(), QStringLiteral("M\t%1").arg(mailing));
        EXPECT_EQ(mailings.at(mailing)["name"].toString(), QStringLiteral("\"Mailing\""));
    }
}

// Each code read back from the JSON output, passed to export as an argument, must be form-encoded
// as shown. Spaces become '+', bytes become uppercase %XX, and the line feeds in "\nC\n3" are
// dropped, giving "C3".
TEST_F(ListRequestTest, exportTakesEachCodeAsJsonGivesIt) {
    const struct {
        QByteArray listed;
        QByteArray sent;
    } codes[] = {
        {"T\tab", "T%09ab"},
        {"Q\"u\\o", "Q%22u%5Co"},
        {"Fr\xC3\xBCh", "Fr%C3%BCh"},
        {" sp ", "+sp+"},
        {"\x01\x7F", "%01%7F"},
        {"\xE2\x80\xAE"
         "R",
         "%E2%80%AER"},
        {"\nC\n3", "C3"},
    };
    QByteArray reply = "00\r\n" + QByteArray::number(std::size(codes)) + "\r\n";
    for (const auto& code : codes)
        reply += code.listed + "|name\r\n";
    service().answer(kListMailingsPath, reply);
    // An empty recipients reply is enough, because only the request body is checked.
    service().answer(kRecipientsPath, "00\r\n0\r\n");
    const Finished listed = runSignedIn({"list", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.error.toStdString();
    const QJsonArray mailings = QJsonDocument::fromJson(listed.output).array();
    ASSERT_EQ(mailings.size(), qsizetype(std::size(codes)));

    for (qsizetype at = 0; at < mailings.size(); ++at) {
        SCOPED_TRACE(codes[at].sent.toStdString());
        // --force is needed because every iteration writes the same r.txt.
        const Finished exported =
            runSignedIn({"export", "--who-read", "--force", "--output", folder.filePath("r.txt"),
                         "--mailing", mailings.at(at)["code"].toString()});
        EXPECT_EQ(exported.status, 0) << exported.error.toStdString();
        // constLast picks the request made by this iteration's export.
        EXPECT_EQ(requestsTo(kRecipientsPath).constLast().body,
                  "l=demo&p=veltrano&m=" + codes[at].sent + "&t=0");
    }
}

// The expected body shows the encoding: ö becomes %C3%B6, the space between the names becomes '+',
// the tab becomes %09, and '&', '=', '+' and '%' become %26, %3D, %2B and %25. The password's
// leading space and its trailing " \r\n" do not reach the body.
TEST_F(ListRequestTest, sendsTheTrimmedCredentialsFormEncodedInUtf8AsTheWindowDoes) {
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    const Finished finished =
        run({"list", "--user", QStringLiteral("  J\u00F6rg Lee\t ").toUtf8().constData(),
             "--password-stdin"},
            " p&ss=w+rd%2 \r\n");
    ASSERT_EQ(finished.status, 0) << finished.error.toStdString();
    const QList<TestServer::Request> requests = requestsTo(kListMailingsPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.front().method, "POST");
    EXPECT_EQ(requests.front().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests.front().body, "l=J%C3%B6rg+Lee%09&p=p%26ss%3Dw%2Brd%252");
}

class ListFailureTest : public ScriptedTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ListFailureTest, printsTheWindowsMessageAndEndsWithOne) {
    service().answer(kListMailingsPath, GetParam().reply);
    const Finished finished = runSignedIn({"list"});

    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.error, printedMessage(GetParam().message));
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Replies, ListFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ListFaultTest : public ScriptedTest, public ::testing::WithParamInterface<SignInFault> {};

TEST_P(ListFaultTest, printsTheWindowsMessageAndEndsWithOne) {
    // `arrange` sets up the fault and returns the base address to use, or nullopt when the case
    // cannot be arranged, which skips the test.
    const std::optional<QString> base = GetParam().arrange(*this);
    if (!base)
        GTEST_SKIP() << "the test copy talks to plain HTTP on its own port only";
    // The returned base must be the address the fixture's runs use, or the fault would not be the
    // one met.
    ASSERT_EQ(*base, baseAddress());
    const Finished finished = runSignedIn({"list"});

    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.error, printedMessage(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Faults, ListFaultTest, ::testing::ValuesIn(kSignInFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// In these cases the control bytes, C1 controls (U+009B is \xC2\x9B) and bidirectional marks are
// shown as uppercase \xHH. A literal backslash is doubled so that it cannot be mistaken for such
// an escape. Tabs and valid UTF-8 text are kept.
TEST_F(ListRequestTest, aServiceMessageNeverDrivesTheTerminal) {
    const struct {
        const char* name;
        QByteArray message;
        QByteArray shown;
    } cases[] = {
        {"clipboardWrite", "Set\x1b]52;c;SGk=\x07", "Set\\x1B]52;c;SGk=\\x07"},
        {"screenClearAndQuery", "A\x1b[2J\x1b[6nB\x7f", "A\\x1B[2J\\x1B[6nB\\x7F"},
        {"c1AndBidi",
         "x\xc2\x9b"
         "2Jy\xe2\x80\xae"
         "evil\xe2\x81\xa6",
         "x\\xC2\\x9B2Jy\\xE2\\x80\\xAEevil\\xE2\\x81\\xA6"},
        {"backslash", "no \\x41", "no \\\\x41"},
        {"tabKept", "two\tthree", "two\tthree"},
        {"textKept", "Zugang f\xc3\xbcr J\xc3\xb6rg", "Zugang f\xc3\xbcr J\xc3\xb6rg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A first line other than "00" makes the next line the message that is printed.
        service().answer(kListMailingsPath, "7\r\n" + c.message + "\r\n");
        const Finished finished = runSignedIn({"list"});
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.error, failureLine(c.shown));
    }
}

// No answer is arranged for the service before this run.
TEST_F(ListRequestTest, aServiceWhereNothingListensIsAFailure) {
    const Finished finished = runSignedIn({"list"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error, printedMessage(kGenericFailure));
}

// head -1 exits after the first line, and the command's next write raises SIGPIPE. PIPESTATUS[0]
// is 128 + 13, which is 141, and nothing is written to standard error.
TEST_F(ListRequestTest, aReaderThatStopsEndsTheListBySigpipeWithoutAWord) {
    QByteArray reply = "00\r\n100000\r\n";
    for (int mailing = 0; mailing < 100000; ++mailing)
        reply += "M" + QByteArray::number(mailing) + "|Mailing\r\n";
    service().answer(kListMailingsPath, reply);
    const Finished finished = runInShell(
        R"("$command" list --user demo --password-stdin | head -1; echo "${PIPESTATUS[0]}")",
        "veltrano\n");
    EXPECT_EQ(finished.output, "M0\tMailing\n141\n");
    EXPECT_EQ(finished.error, "");
}

TEST_F(ListRequestTest, aClosedStandardOutputIsAWriteError) {
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n");
    // >&- closes descriptor 1 before exec, so every write to standard output fails with EBADF.
    const Finished finished =
        runInShell(R"(exec "$command" list --user demo --password-stdin >&-)", "veltrano\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error, failureLine("The list could not be written: Bad file descriptor"));
}

TEST_F(ListRequestTest, aServiceMessageIsShownNeverObeyed) {
    service().answer(kListMailingsPath, "5\r\n\x1b]0;Title\x07\x1b[31mRed\x7f\xc2\x9b"
                                        "2J\r\n");
    const Finished finished = runSignedIn({"list"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error, "veltrano-helper: \\x1B]0;Title\\x07\\x1B[31mRed\\x7F\\xC2\\x9B2J\n");
}

TEST_F(ListRequestTest, aNonBlockingPipeWithASlowReaderGetsTheWholeList) {
    QByteArray reply = "00\r\n20000\r\n";
    QByteArray expected;
    for (int mailing = 0; mailing < 20000; ++mailing) {
        reply += "M" + QByteArray::number(mailing) + "|Mailing\r\n";
        expected += "M" + QByteArray::number(mailing) + "\tMailing\n";
    }
    service().answer(kListMailingsPath, reply);
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps both ends from leaking into the child. dup2 in the child makes a copy
    // without that flag as its standard output.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // As Node.js or Python's asyncio hand a pipe to a child.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    QProcess program;
    // The modifier runs in the child after fork, so the write end replaces whatever standard
    // output QProcess set up.
    program.setChildProcessModifier([writer = ends[1]] { dup2(writer, STDOUT_FILENO); });
    start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
    // The parent closes its copy of the write end, so read() returns 0 once the child exits.
    close(ends[1]);
    // Read only once the pipe is full, and a little later.
    for (int waited = 0, held = 0; waited < 30000 && held < 65536; waited += 10) {
        ioctl(ends[0], FIONREAD, &held);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QByteArray read;
    char buffer[65536];
    // Reads until end of file, which comes only after the child has written everything and exited.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        read.append(buffer, got);
    close(ends[0]);
    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(read, expected);
}

TEST_F(ListRequestTest, aSigtermEndsAListBlockedOnAStalledPipe) {
    QByteArray reply = "00\r\n100000\r\n";
    for (int mailing = 0; mailing < 100000; ++mailing)
        reply += "M" + QByteArray::number(mailing) + "|Mailing\r\n";
    service().answer(kListMailingsPath, reply);
    // The stalled-pipe setup and the sending of SIGTERM are done by
    // `terminatedWhileWritingToAStalledPipe`. Only the ending signal is checked.
    const Finished finished = terminatedWhileWritingToAStalledPipe({"list"}, kListMailingsPath);
    EXPECT_EQ(finished.signal, SIGTERM);
}

} // namespace

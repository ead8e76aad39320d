#include "service/protocol.h"

#include "tests/service/bytesprinter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace VeltranoService;

namespace {

// The file name is appended with no separator added, so both bases end in a slash.
TEST(Endpoints, appendTheFileNameToTheBaseAddress) {
    EXPECT_EQ(listMailingsUrl("http://127.0.0.1:8765/api/"),
              "http://127.0.0.1:8765/api/listmailings.php");
    EXPECT_EQ(mailingRecipientsUrl("https://service.example/api/"),
              "https://service.example/api/getmailingrecipients.php");
}

struct StatusCase {
    QByteArray reply;
    bool signInSuccess; // line 1 trimmed
    bool exportSuccess; // line 1 without CR and LF, trimmed
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    ::PrintTo(c.reply, os);
}

class ReplyStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ReplyStatus, isSuccessOnlyForExactlyTwoZeros) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(isSuccessStatus(replyStatus(c.reply)), c.signInSuccess);
    EXPECT_EQ(isSuccessStatus(cleanedReplyStatus(c.reply)), c.exportSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyStatus,
    testing::Values(StatusCase{"00", true, true}, StatusCase{"  00  \r\n2\r\n", true, true},
                    StatusCase{"00\r\n0\r\n", true, true}, StatusCase{"0", false, false},
                    StatusCase{"000", false, false}, StatusCase{"00a", false, false},
                    StatusCase{"\t00", false, false}, StatusCase{"", false, false},
                    StatusCase{"Timeout", false, false},
                    // LF-only line breaks leave everything on line 1.
                    StatusCase{"00\n2\nA1|First\n", false, false},
                    // Only the export reading drops LFs from the status.
                    StatusCase{"\n00\r\n", false, true}, StatusCase{" 00 \n\r", false, true}));

// nullopt means the user is shown no message.
struct ErrorTextCase {
    QByteArray reply;
    std::optional<QByteArray> text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) {
    ::PrintTo(c.reply, os);
}

class ServerErrorText : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ServerErrorText, choosesTheMessageForTheUser) {
    EXPECT_EQ(serverErrorText(GetParam().reply), GetParam().text)
        << "reply: " << testing::PrintToString(GetParam().reply);
}

// A QByteArray copy, so that cases can hold it as their optional text.
const QByteArray kGeneric = kGenericFailureText;

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerErrorText,
    testing::Values(
        // Success shows nothing.
        ErrorTextCase{"00\r\n3\r\n", std::nullopt}, ErrorTextCase{" 00 ", std::nullopt},
        // A positive status carries the service's message, LF of the CR LF break included.
        ErrorTextCase{"5\r\nWrong password\r\n", "\nWrong password"},
        ErrorTextCase{"5\r\n  spaced  \r\n", "\n  spaced"}, ErrorTextCase{"1D2\r\nmsg", "\nmsg"},
        ErrorTextCase{"&H1\r\nmsg", "\nmsg"}, ErrorTextCase{"5\r", ""},
        // Without a line 2 the status itself is the message.
        ErrorTextCase{"5", "5"}, ErrorTextCase{"  5 x  ", "5 x"},
        ErrorTextCase{"00\n2\nA1|First", "00\n2\nA1|First"},
        // Anything else gets the generic text.
        ErrorTextCase{"", kGeneric}, ErrorTextCase{"Timeout", kGeneric},
        ErrorTextCase{"-1\r\nmsg\r\n", kGeneric}, ErrorTextCase{"0\r\nmsg", kGeneric},
        ErrorTextCase{"000", kGeneric}, ErrorTextCase{"<html>Bad gateway</html>", kGeneric}));

TEST(ServerErrorText, genericTextIsFourLinesWithABlankLineBeforeTheLast) {
    EXPECT_EQ(serverErrorText("Timeout"),
              QByteArray("An error occurred while comunicating with Veltrano server.\r\n"
                         "Please check your Internet connection settings and make sure\r\n"
                         "you are connected to the Internet.\r\n"
                         "\r\n"
                         "If the problem persists, please try again later."));
}

struct BodyCase {
    QByteArray user;
    QByteArray password;
    QByteArray body;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    ::PrintTo(c.body, os);
}

class ListMailingsBody : public testing::TestWithParam<BodyCase> {};

TEST_P(ListMailingsBody, encodesEachFieldAsAFormValue) {
    EXPECT_EQ(listMailingsBody(GetParam().user, GetParam().password), GetParam().body);
}

// Letters, digits and . - _ ~ pass through, and a space becomes +. Plus, percent, & and = become
// uppercase %XX escapes, as do non-ASCII bytes, so the literal %41 arrives as %41 rather than as
// the byte it names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMailingsBody,
    testing::Values(BodyCase{"demo", "veltrano", "l=demo&p=veltrano"},
                    BodyCase{"a.b-c_d~e", "Z9", "l=a.b-c_d~e&p=Z9"}, BodyCase{"", "", "l=&p="},
                    BodyCase{"u", "p&l=x", "l=u&p=p%26l%3Dx"},
                    BodyCase{"u", "a+b%41", "l=u&p=a%2Bb%2541"},
                    BodyCase{"my user", "pass word", "l=my+user&p=pass+word"},
                    BodyCase{"j\xc3\xbcrgen", "\xe2\x82\xac", "l=j%C3%BCrgen&p=%E2%82%AC"}));

// tail is what follows the fixed credential part l=demo&p=veltrano.
struct RecipientsBodyCase {
    QByteArray code;
    RecipientList list;
    QByteArray tail;
};

void PrintTo(const RecipientsBodyCase& c, std::ostream* os) {
    ::PrintTo(c.code, os);
    *os << (c.list == RecipientList::WhoClicked ? " who clicked" : " who read");
}

class MailingRecipientsBody : public testing::TestWithParam<RecipientsBodyCase> {};

TEST_P(MailingRecipientsBody, sendsTheCodeWithoutLineFeedsAndTheListType) {
    EXPECT_EQ(mailingRecipientsBody("demo", "veltrano", GetParam().code, GetParam().list),
              "l=demo&p=veltrano" + GetParam().tail);
}

// Every LF in the code is removed wherever it stands. CR is kept and sent as %0D, spaces become +,
// and & is escaped. t is 1 for who clicked and 0 for who read.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailingRecipientsBody,
    testing::Values(RecipientsBodyCase{"\nA1", RecipientList::WhoClicked, "&m=A1&t=1"},
                    RecipientsBodyCase{"\nA1", RecipientList::WhoRead, "&m=A1&t=0"},
                    RecipientsBodyCase{"\n\n", RecipientList::WhoRead, "&m=&t=0"},
                    RecipientsBodyCase{"A\n1\n", RecipientList::WhoRead, "&m=A1&t=0"},
                    RecipientsBodyCase{" a\rb&c ", RecipientList::WhoRead, "&m=+a%0Db%26c+&t=0"}));

} // namespace

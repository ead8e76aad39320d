// The Login click: the sign-in check, the mailing-list load, the panel switch and the remembered
// credentials.
#include "service/protocol.h"
#include "settings/usersettings.h"
#include "tests/window/form1fixture.h"

#include <optional>

namespace {

using Message = RecordingUserPrompts::Message;
using Icon = UserPrompts::Icon;

using Form1SignInTest = Form1Fixture;

// Each FailureCase pairs a refusing reply with the warning it must produce.
class Form1SignInFailureTest : public Form1Fixture,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Form1SignInFailureTest, showsOneWarningAfterOneRequestAndStaysOnTheSignInPanel) {
    const FailureCase& c = GetParam();
    server.answer(kListMailingsPath, c.reply);
    typeCredentials("demo", "veltrano");

    click(cmdLogin());
    // One request only: a refused check never leads on to the list load.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(prompts.messages(), std::vector<Message>({{c.message, Icon::Warning}}));
    EXPECT_FALSE(showsMailingsPanel());
    EXPECT_TRUE(control("picLogin").isVisible());
    EXPECT_EQ(rowCount(), 0);
    // A refusal leaves neither rows nor slots in the mailing table.
    EXPECT_EQ(window->mailings().slotCount(), 0);
    EXPECT_EQ(txtUsername().text(), "demo");

    // Login stays usable and repeats the whole sign-in.
    EXPECT_EQ(cmdLogin().tag(), "ON");
    // The server gives the same refusal again, so the repeat costs one more request and one more
    // warning.
    click(cmdLogin());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(prompts.messages().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Replies, Form1SignInFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1SignInTest, refusedConnectionShowsTheGenericFailure) {
    // A port that was just free: nothing listens there.
    const QString closedBase = [] {
        // The server is destroyed when the lambda returns. Its URL then points at a port with
        // nothing listening, so the connection is refused.
        TestServer gone;
        return gone.url("api/");
    }();
    // The fixture's window is replaced by one aimed at the closed port.
    window = std::make_unique<Form1>(prompts, closedBase.toUtf8());
    window->show();
    typeCredentials("demo", "veltrano");

    click(cmdLogin());
    EXPECT_EQ(prompts.messages(), std::vector<Message>({{kGenericFailure, Icon::Warning}}));
    EXPECT_TRUE(control("picLogin").isVisible());
}

TEST_F(Form1SignInTest, acceptedSignInWhoseListLoadFailsShowsOneMessageAfterTwoRequests) {
    // The first reply accepts the check; the second fails the load with code 9.
    server.answerInTurn(kListMailingsPath, {"00\r\n1\r\nA|First\r\n", "9\r\nList unavailable\r\n"});
    typeCredentials("demo", "veltrano");

    click(cmdLogin());
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 2);
    // Only the load's failure is shown, once, and the panel stays on sign-in.
    EXPECT_EQ(prompts.messages(), std::vector<Message>({{"\nList unavailable", Icon::Warning}}));
    EXPECT_TRUE(control("picLogin").isVisible());
    EXPECT_FALSE(control("picMailings").isVisible());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(window->mailings().slotCount(), 0);
}

TEST_F(Form1SignInTest, successShowsTheMailingsAndDownloadWaitsForARowToBeClicked) {
    signIn("00\r\n2\r\nA1|First\r\nB2|Second\r\n");
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 2);
    EXPECT_TRUE(prompts.messages().empty());
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(rowText(1), "Second");
    EXPECT_TRUE(lstMailingCodes().selectionModel()->selectedIndexes().isEmpty());
    // After the switch, focus lands on the mailing list, with no row selected yet.
    EXPECT_EQ(QApplication::focusWidget(), &lstMailingCodes());

    server.answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    // A cancelled save is queued, so any download started below cannot write a file.
    prompts.answerSaveWith(std::nullopt);
    click(cmdDownload());
    // With no row clicked, Download's tag stays empty and the click does nothing: no request, no
    // save prompt.
    EXPECT_EQ(cmdDownload().tag(), "");
    EXPECT_TRUE(requestsTo(kRecipientsPath).isEmpty());
    EXPECT_EQ(prompts.saveRequests(), 0u);

    clickRow(1);
    EXPECT_EQ(cmdDownload().tag(), "ON");
    click(cmdDownload());
    // Once a row has been clicked, one download click sends one recipients request.
    EXPECT_EQ(requestsTo(kRecipientsPath).size(), 1);
}

TEST_F(Form1SignInTest, showsTheListFromTheSecondReplyNotFromTheSignInCheck) {
    // The two replies differ, so the rows reveal which reply filled the list.
    server.answerInTurn(kListMailingsPath, {"00\r\n1\r\nC1|From the check\r\n",
                                            "00\r\n2\r\nL1|From the load\r\nL2|Also loaded\r\n"});
    typeCredentials("demo", "veltrano");

    click(cmdLogin());
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 2);
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(rowTexts(), QStringList({"From the load", "Also loaded"}));
}

TEST_F(Form1SignInTest, sendsTheTrimmedCredentialsFormEncodedInUtf8InBothRequests) {
    server.answer(kListMailingsPath, "00\r\n0\r\n");
    // Only spaces are trimmed; the tab is kept. Traced through the encoding, ö becomes %C3%B6, the
    // inner space +, the tab %09, & %26, = %3D, + %2B, and % %25, so "%2" is sent as "%252".
    typeCredentials(QStringLiteral("  J\u00F6rg Lee\t "), QStringLiteral(" p&ss=w+rd%2 "));

    click(cmdLogin());
    const QList<TestServer::Request> requests = requestsTo(kListMailingsPath);
    ASSERT_EQ(requests.size(), 2);
    for (const TestServer::Request& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.body, "l=J%C3%B6rg+Lee%09&p=p%26ss%3Dw%2Brd%252");
    }
}

// Remembered credentials
// ---------------------------------------------------------------------------

struct RememberCase {
    const char* name;
    bool ticked;
    QByteArray reply; // the outcome of the sign-in makes no difference
    RememberedCredentials expected;
};

// gtest prints the case by its name rather than dumping its bytes.
void PrintTo(const RememberCase& c, std::ostream* out) {
    *out << c.name;
}

class Form1RememberTest : public Form1Fixture,
                          public ::testing::WithParamInterface<RememberCase> {};

TEST_P(Form1RememberTest, remembersOrForgetsBeforeTheRequest) {
    const RememberCase& c = GetParam();
    // Credentials are stored first, then the window restarts. The box starts ticked and old values
    // exist, so that an unticked sign-in has something to forget.
    rememberCredentials("old user", "old password");
    restart();
    ASSERT_TRUE(chkSaveSettings().isChecked());
    // Slow enough to be looked at while it waits.
    server.answer(kListMailingsPath, c.reply, 200, std::chrono::milliseconds(300));
    // The typed values carry spaces and form characters, and are expected to be stored trimmed.
    typeCredentials(QStringLiteral(" J\u00F6rg "), QStringLiteral(" n&w=pw "));
    chkSaveSettings().setChecked(c.ticked);

    std::optional<RememberedCredentials> duringRequest;
    // The callback captures the stored credentials while the request waits. This proves they are
    // written before the reply arrives.
    whileRequestWaits([&] { duringRequest = settledRememberedCredentials(); });
    click(cmdLogin());

    ASSERT_TRUE(duringRequest.has_value());
    EXPECT_EQ(duringRequest->userName, c.expected.userName);
    EXPECT_EQ(duringRequest->password, c.expected.password);
    const RememberedCredentials after = settledRememberedCredentials();
    EXPECT_EQ(after.userName, c.expected.userName);
    EXPECT_EQ(after.password, c.expected.password);
    // The Login value in the registry is the trimmed user name, or empty when the box is unticked.
    EXPECT_EQ(GetUserSetting("OstradaInt2", "Veltrano", "Login"),
              c.expected.userName.toUtf8().toStdString());
    // The password never goes into the registry.
    EXPECT_EQ(GetUserSetting("OstradaInt2", "Veltrano", "Password"), "");

    // After another restart, the boxes and the tick show what was stored.
    restart();
    EXPECT_EQ(txtUsername().text(), c.expected.userName);
    EXPECT_EQ(txtPassword().text(), c.expected.password);
    EXPECT_EQ(chkSaveSettings().isChecked(), c.ticked);
}

// The typed " Jörg " and " n&w=pw " with their surrounding spaces removed.
const RememberedCredentials kTrimmedTyped{QStringLiteral("J\u00F6rg"), QStringLiteral("n&w=pw")};

INSTANTIATE_TEST_SUITE_P(
    Tick, Form1RememberTest,
    ::testing::Values(RememberCase{"tickedAccepted", true, "00\r\n0\r\n", kTrimmedTyped},
                      RememberCase{"tickedRejected", true, "1\r\nWrong password\r\n",
                                   kTrimmedTyped},
                      RememberCase{"untickedAccepted", false, "00\r\n0\r\n", {}},
                      RememberCase{"untickedRejected", false, "1\r\nWrong password\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

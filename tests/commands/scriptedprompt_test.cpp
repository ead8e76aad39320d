// A command at a terminal: what it asks when nothing is given or remembered, that a password typed
// there is never shown, and that the terminal's echo comes back however the command ends.
#include "tests/commands/pseudoterminal.h"
#include "tests/commands/scriptedfixture.h"

#include <QFile>

#include <csignal>

namespace {

using PromptTest = ScriptedTest;

// One prompt and the line typed at it.
struct Exchange {
    // The exact text that must appear on the terminal before anything is typed.
    QByteArray prompt;
    // Stored without a line end; the test appends '\n' when it types it.
    QByteArray typed;
    bool shown; // whether the terminal echoes what is typed
};

// One run: what is remembered beforehand, the command's arguments, the prompts expected in order
// with the reply to each, and the exact form body the service must then receive.
struct PromptCase {
    const char* name;
    QString rememberedUser;
    QString rememberedPassword;
    QStringList arguments;
    QList<Exchange> exchanges;
    QByteArray body; // of the request
};

// googletest calls this to name a failing parameter, so a failure shows the case name instead of
// the struct's raw bytes.
void PrintTo(const PromptCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptCaseTest : public ScriptedTest, public ::testing::WithParamInterface<PromptCase> {
protected:
    // Starts the command with the terminal as its standard input.
    void startAt(Terminal& terminal, QProcess& program, const QStringList& arguments) {
        // The terminal is attached before start, because the standard input of a QProcess is fixed
        // at the moment it launches.
        terminal.becomeStandardInputOf(program);
        start(program, arguments);
    }
};

// Each case stores its remembered name and password first, then runs the command at a terminal and
// answers each expected prompt in order. It then checks the exit, the printed mailing, the request
// body, the echo state and which typed values appear on the terminal.
TEST_P(PromptCaseTest, asksForWhatIsNeitherGivenNorRememberedAndHidesThePassword) {
    const PromptCase& c = GetParam();
    // The remembered pair may be empty, as in the first two cases. The next line waits for the
    // storing to end, so the command cannot start before the pair is there.
    rememberCredentials(c.rememberedUser, c.rememberedPassword);
    finishCredentialJobsOrThrow();
    // One mailing is answered; its record "A1|First" is what the command must print as
    // "A1\tFirst\n".
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n");
    Terminal terminal;
    QProcess program;
    startAt(terminal, program, c.arguments);
    for (const Exchange& exchange : c.exchanges) {
        // Nothing is typed until its prompt is shown. On a timeout, the terminal text and the
        // command's standard error show where it stopped.
        ASSERT_TRUE(terminal.waitUntilShown(exchange.prompt, program))
            << terminal.read().toStdString() << program.readAllStandardError().toStdString();
        // The echo is checked while the prompt waits: it must be on for the user name and off for
        // any password.
        EXPECT_EQ(terminal.echoes(), exchange.shown) << exchange.prompt.toStdString();
        terminal.type(exchange.typed + '\n');
    }
    const Finished finished = finish(program);

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output, "A1\tFirst\n");
    // Exactly one request is sent. Its body names the user from the arguments, the prompt or
    // memory, and carries the typed or remembered password.
    ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
    EXPECT_EQ(requestsTo(kListMailingsPath).front().body, c.body);
    // Once the command has ended, however it ended, the terminal echoes again.
    EXPECT_TRUE(terminal.echoes());
    const QByteArray shown = terminal.read();
    // A typed value may appear on the terminal only where it was echoed. A hidden password must
    // also be absent from standard error.
    for (const Exchange& exchange : c.exchanges) {
        EXPECT_EQ(shown.contains(exchange.typed), exchange.shown) << shown.toStdString();
        EXPECT_TRUE(exchange.shown || !finished.error.contains(exchange.typed));
    }
    // When the name and password are both remembered, nothing is asked and nothing at all reaches
    // the terminal.
    if (c.exchanges.isEmpty()) {
        EXPECT_EQ(shown, "");
    }
}

// The last lambda turns each case's name field into its test name.
INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptCaseTest,
    ::testing::Values(
        PromptCase{"nothingRemembered",
                   "",
                   "",
                   {"list", "--user", "bob"},
                   {{"Password for bob: ", "s3cret-typed", false}},
                   "l=bob&p=s3cret-typed"},
        PromptCase{
            "noUserName",
            "",
            "",
            {"list"},
            {{"User name: ", "carol", true}, {"Password for carol: ", "s3cret-typed", false}},
            "l=carol&p=s3cret-typed"},
        PromptCase{"anotherUserThanTheRemembered",
                   "alice",
                   "s3cret",
                   {"list", "--user", "bob"},
                   {{"Password for bob: ", "s3cret-typed", false}},
                   "l=bob&p=s3cret-typed"},
        PromptCase{"passwordStdinAsksForTheRememberedUser",
                   "alice",
                   "s3cret",
                   {"list", "--password-stdin"},
                   {{"Password for alice: ", "s3cret-typed", false}},
                   "l=alice&p=s3cret-typed"},
        // The remembered name is outside input: it cannot drive the terminal from the prompt.
        PromptCase{"rememberedUserShownWithoutItsControls",
                   QString::fromUtf8("ali\x1b[2J\u202E"
                                     "ce"),
                   "s3cret",
                   {"list", "--password-stdin"},
                   {{"Password for ali\\x1B[2J\\xE2\\x80\\xAEce: ", "s3cret-typed", false}},
                   "l=ali%1B%5B2J%E2%80%AEce&p=s3cret-typed"},
        PromptCase{"rememberedAsksNothing", "alice", "s3cret", {"list"}, {}, "l=alice&p=s3cret"}),
    [](const auto& info) { return std::string(info.param.name); });

// Returns the one-letter state field of /proc/<pid>/stat, or an empty array when the file cannot
// be opened, as once the process is gone. For "123 (cmd) T 1 ...", the last ')' is at index 8, so
// mid(10, 1) yields "T".
QByteArray procState(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The state follows the command name, which ends with the last ')'.
    return stat.mid(stat.lastIndexOf(')') + 2, 1);
}

// Polls every 5 ms for up to 12000 rounds, about a minute of sleeping. It returns false at once
// when QProcess no longer sees the program running.
bool waitForState(QProcess& program, const QByteArray& state) {
    for (int i = 0; i < 12000 && program.state() == QProcess::Running; ++i) {
        if (procState(program.processId()) == state)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The prompt the command shows for "--user bob" when no password is given or remembered.
const QByteArray kPrompt = "Password for bob: ";

// Every case leaves the password prompt a different way. A signal must end the process by that
// signal, with status -1. End of input or a blank password must end it with status 1 and its
// message. In every case the echo must come back.
TEST_F(PromptTest, theEchoComesBackOnEveryWayOut) {
    const struct {
        const char* name;
        std::function<void(Terminal&, QProcess&)> end;
        int status;
        int signal;
        QByteArray error;
    } cases[] = {
        {"ctrlC", [](Terminal&, QProcess& p) { ::kill(pid_t(p.processId()), SIGINT); }, -1, SIGINT,
         ""},
        {"sigterm", [](Terminal&, QProcess& p) { ::kill(pid_t(p.processId()), SIGTERM); }, -1,
         SIGTERM, ""},
        {"ctrlBackslash", [](Terminal&, QProcess& p) { ::kill(pid_t(p.processId()), SIGQUIT); }, -1,
         SIGQUIT, ""},
        // Signals that end a program by default, as a supervisor or a resource limit sends them.
        {"sigusr1", [](Terminal&, QProcess& p) { ::kill(pid_t(p.processId()), SIGUSR1); }, -1,
         SIGUSR1, ""},
        {"sigxcpu", [](Terminal&, QProcess& p) { ::kill(pid_t(p.processId()), SIGXCPU); }, -1,
         SIGXCPU, ""},
        {"endOfInput", [](Terminal& t, QProcess&) { t.type("\x04"); }, 1, 0,
         "No password could be read from the terminal."},
        {"emptyPassword", [](Terminal& t, QProcess&) { t.type("  \n"); }, 1, 0,
         "The password typed is empty."},
    };
    // Each case gets a fresh terminal and process, so an echo left off by one case cannot hide
    // behind the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal;
        QProcess program;
        terminal.becomeStandardInputOf(program);
        start(program, {"list", "--user", "bob"});
        ASSERT_TRUE(terminal.waitUntilShown(kPrompt, program));
        // The echo must be off before the ending; otherwise the later check that it is on would
        // prove nothing.
        ASSERT_FALSE(terminal.echoes());
        c.end(terminal, program);
        const Finished finished = finish(program);

        EXPECT_EQ(finished.status, c.status);
        EXPECT_EQ(finished.signal, c.signal);
        EXPECT_TRUE(finished.error.contains(c.error)) << finished.error.toStdString();
        EXPECT_TRUE(terminal.echoes());
    }
    // No way out reaches the service, since no password was ever accepted.
    EXPECT_TRUE(service().requests().isEmpty());
}

// SIGTSTP stands in for Ctrl+Z at the prompt. While stopped, the command must have turned the echo
// back on. After SIGCONT it must show the prompt again with the echo off, and then go on normally.
TEST_F(PromptTest, ctrlZGivesTheTerminalBackAndFgAsksAgain) {
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    Terminal terminal;
    QProcess program;
    terminal.becomeStandardInputOf(program);
    start(program, {"list", "--user", "bob"});
    ASSERT_TRUE(terminal.waitUntilShown(kPrompt, program));

    ::kill(pid_t(program.processId()), SIGTSTP);
    // "T" is the /proc state of a stopped process; polling it ensures the echo check below sees
    // the stopped command.
    ASSERT_TRUE(waitForState(program, "T")) << "Ctrl+Z did not stop the command";
    EXPECT_TRUE(terminal.echoes()) << "the shell gets its terminal back";
    ::kill(pid_t(program.processId()), SIGCONT);
    // The prompt must appear again after the resume before the password is typed.
    ASSERT_TRUE(terminal.waitUntilShown(kPrompt, program, 2));
    EXPECT_FALSE(terminal.echoes());
    terminal.type("s3cret-typed\n");
    const Finished finished = finish(program);

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
    EXPECT_EQ(requestsTo(kListMailingsPath).front().body, "l=bob&p=s3cret-typed");
    EXPECT_TRUE(terminal.echoes());
    // The password typed after the resume stays hidden like any other.
    EXPECT_FALSE(terminal.read().contains("s3cret-typed"));
}

} // namespace

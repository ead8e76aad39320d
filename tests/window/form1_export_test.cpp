// The Download click: the recipients request, the save dialog, the export file and what the user
// is told.
#include "service/protocol.h"
#include "tests/client/testfiles.h"
#include "tests/window/form1fixture.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

using Message = RecordingUserPrompts::Message;
using Icon = UserPrompts::Icon;

// Signed in with two mailings, the first selected; the save dialog answers with `target`.
class Form1ExportTest : public Form1Fixture {
protected:
    // The folder is checked before anything else because `target` is a path inside it. The sign-in
    // reply lists two mailings. The second mailing's code reaches the wire as an empty `m=`, as
    // the wire cases show. Row 0 is then selected so that Download has a mailing to ask for.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        signIn("00\r\n2\r\nA1|First\r\n|Only an LF as code\r\n");
        clickRow(0);
    }

    // The reply and the dialog's answer are queued before the click because every assertion runs
    // as soon as the click returns. The click must find both already in place.
    void download(const QByteArray& reply) {
        server.answer(kRecipientsPath, reply);
        prompts.answerSaveWith(target);
        click(cmdDownload());
    }

    // `folder` is declared before `target` on purpose: members are built in declaration order, so
    // `folder` must exist when `target` is built from its path.
    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
};

// Each ExportCase gives a reply, the file bytes expected from it, and the information message the
// user should see.
class Form1ExportFileTest : public Form1ExportTest,
                            public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Form1ExportFileTest, writesTheRecipientsAndTellsTheAnnouncedCount) {
    const ExportCase& c = GetParam();
    download(c.reply);

    EXPECT_EQ(contentsOf(target), c.file);
    EXPECT_EQ(prompts.saveRequests(), 1u);
    EXPECT_EQ(prompts.messages(), std::vector<Message>({{c.message, Icon::Information}}));
}

// The last argument names each instance after its case, so a failing reply shows up in the output
// by its own name.
INSTANTIATE_TEST_SUITE_P(Replies, Form1ExportFileTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1ExportTest, replacesAnExistingFile) {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new export. If the export only overwrote the start of the
    // file, the old tail would remain and the comparison would fail.
    old.write("a much longer old file that must not show through\r\n");
    old.close();

    download("00\r\n1\r\nnew\r\n");
    // The expected file is the one recipient line followed by an extra CR LF: the reply's last,
    // empty line plus the file's final line break.
    EXPECT_EQ(contentsOf(target), "new\r\n\r\n");
}

struct WireCase {
    const char* name;
    int row;
    int option;
    QByteArray body;
};

TEST_F(Form1ExportTest, sendsTheCodeWithoutItsLfsAndTheChosenList) {
    const WireCase cases[] = {
        {"whoRead", 0, 0, "l=demo&p=veltrano&m=A1&t=0"},
        {"whoClicked", 0, 1, "l=demo&p=veltrano&m=A1&t=1"},
        {"codeOfOnlyAnLf", 1, 0, "l=demo&p=veltrano&m=&t=0"},
    };
    server.answer(kRecipientsPath, "00\r\n0\r\n");
    // Each case selects a row and a list and then cancels the dialog. Only the request body
    // matters here.
    for (const WireCase& c : cases) {
        clickRow(c.row);
        click(control(c.option == 0 ? "optType0" : "optType1"));
        prompts.answerSaveWith(std::nullopt);
        // Earlier requests stay recorded, so counting them first leaves exactly this click's
        // request in `sent`.
        const qsizetype before = requestsTo(kRecipientsPath).size();

        click(cmdDownload());
        const QList<TestServer::Request> sent = requestsTo(kRecipientsPath).mid(before);
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(sent.front().body, c.body) << c.name;
        EXPECT_EQ(sent.front().header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(Form1ExportTest, cancelledDialogWritesNothingAndSaysNothing) {
    server.answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    prompts.answerSaveWith(std::nullopt);
    // The recipients request still goes out before the dialog appears. Cancelling the dialog only
    // stops the write and the message.
    click(cmdDownload());

    EXPECT_EQ(requestsTo(kRecipientsPath).size(), 1);
    EXPECT_EQ(prompts.saveRequests(), 1u);
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(Form1ExportTest, serviceFailureShowsOneWarningAndNoDialog) {
    // There are three failing replies: a non-zero status with its text, lines ended by bare LFs,
    // and an empty reply. Each download must add exactly one warning.
    const QByteArray replies[] = {"3\r\nNo such mailing\r\n", "00\n1\nr1\n", ""};
    std::size_t shown = 0;
    for (const QByteArray& reply : replies) {
        download(reply);
        ASSERT_EQ(prompts.messages().size(), ++shown) << reply.toStdString();
        EXPECT_EQ(prompts.messages().back().icon, Icon::Warning);
    }
    EXPECT_EQ(prompts.messages().front().text, "\nNo such mailing");
    EXPECT_EQ(prompts.saveRequests(), 0u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(Form1ExportTest, noSelectedRowSendsNothing) {
    // Clearing the selection turns the button's tag to "OFF". The click below is then refused by
    // the handler itself, not by the button's state.
    lstMailingCodes().clearSelection();
    EXPECT_EQ(cmdDownload().tag(), "OFF");
    // Even with the button forced usable there is no mailing to ask for.
    window->EnableButton(cmdDownload(), -1);
    download("00\r\n1\r\nr1\r\n");
    EXPECT_TRUE(requestsTo(kRecipientsPath).isEmpty());
    EXPECT_EQ(prompts.saveRequests(), 0u);
    EXPECT_TRUE(prompts.messages().empty());
}

// Write failures that hold for root too
// ------------------------------------------------------------

// The warning that names the file and gives the system's reason, and nothing else.
void expectSaveWarningFor(const std::vector<Message>& messages, const QString& path,
                          const QString& reason) {
    // The whole message list is compared, so a confirmation shown after the warning would also
    // fail the test.
    EXPECT_EQ(messages, std::vector<Message>(
                            {{"The recipients could not be saved to \"" + path + "\": " + reason,
                              Icon::Warning}}));
}

// A regular file stands where the path expects a folder, so opening anything beneath it fails with
// ENOTDIR, whose system text is "Not a directory".
TEST_F(Form1ExportTest, folderThatIsAFileShowsAWarningAndNoConfirmation) {
    QFile notAFolder(folder.filePath("plain-file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString path = folder.filePath("plain-file/recipients.txt");

    server.answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    prompts.answerSaveWith(path);
    click(cmdDownload());
    expectSaveWarningFor(prompts.messages(), path, "Not a directory");
}

// Writes beyond this process's file size limit fail with EFBIG, for root as for anyone.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Both the soft and the hard limit are saved. Only the soft limit is lowered, so the
        // destructor can raise it back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // SIGXFSZ is ignored because, by default, a write past the limit kills the process. With
        // the signal ignored, the write fails with EFBIG instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

TEST_F(Form1ExportTest, failedWriteKeepsTheOldFileWhole) {
    const QByteArray oldContents = "old recipients\r\n";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(oldContents);
    old.close();
    const QByteArray reply = "00\r\n1\r\n" + QByteArray(64 * 1024, 'r');
    server.answer(kRecipientsPath, reply);
    prompts.answerSaveWith(target);
    {
        // The limit is scoped to the click alone, so reading the file back and later tests are not
        // held to 4096 bytes. The 64 KiB reply is far past that limit.
        const FileSizeLimit limit(4096);
        click(cmdDownload());
    }
    expectSaveWarningFor(prompts.messages(), target, "File too large");
    EXPECT_EQ(contentsOf(target), oldContents);
    // The folder must hold only the original name, so no temporary file from the failed write is
    // left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList("recipients.txt"))
        << "no half-written file left behind";
}

TEST_F(Form1ExportTest, exportsAMillionRecipients) {
    constexpr int count = 1'000'000;
    QByteArray reply = "00\r\n" + QByteArray::number(count) + "\r\n";
    QByteArray expected;
    // The reply and the expected file are built from the same lines in the same loop.
    for (int k = 1; k <= count; ++k) {
        const QByteArray line = "recipient" + QByteArray::number(k) + "@example.com";
        reply += line + "\r\n";
        expected += line + "\r\n";
    }
    expected += "\r\n"; // the reply's last, empty line and the file's final break

    download(reply);
    ASSERT_EQ(prompts.messages(),
              std::vector<Message>({{"1000000 recipients were saved", Icon::Information}}));
    // EXPECT_TRUE on == is used instead of EXPECT_EQ, so a mismatch does not print two files of
    // several megabytes.
    EXPECT_TRUE(contentsOf(target) == expected) << "the file differs from the recipients sent";
}

} // namespace

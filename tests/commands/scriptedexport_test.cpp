// The export command: the window's recipients request, the same file bytes as the window's
// Download for the same reply, its atomic save, and the window's outcome for every failed reply.
#include "tests/client/testfiles.h"
#include "tests/commands/scriptedfixture.h"

#include <QDir>

namespace {

class ExportTest : public ScriptedTest {
protected:
    Finished exportTo(const QString& path, QStringList options = {}) {
        return runSignedIn(options << "export"
                                   << "--mailing"
                                   << "A1"
                                   << "--who-read"
                                   << "--output" << path);
    }

    QStringList filesInFolder() const {
        return QDir(folder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    const QString target = folder.filePath("recipients.txt");
};

class ExportFileTest : public ExportTest, public ::testing::WithParamInterface<ExportCase> {};

// The same cases hold the window's Download to the same file (Form1ExportFileTest).
TEST_P(ExportFileTest, writesTheBytesOfTheWindowsDownloadAndTellsTheCount) {
    service().answer(kRecipientsPath, GetParam().reply);
    const Finished finished = exportTo(target);

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(contentsOf(target), GetParam().file);
    EXPECT_EQ(finished.output, GetParam().message.toUtf8() + '\n');
    EXPECT_EQ(finished.error, "");
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

INSTANTIATE_TEST_SUITE_P(Replies, ExportFileTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, sendsTheCodeAsGivenWithoutItsLineFeedsAndTheChosenList) {
    const struct {
        QStringList arguments;
        QByteArray body;
    } cases[] = {
        {{"--mailing", "A1", "--who-read"}, "l=demo&p=veltrano&m=A1&t=0"},
        {{"--who-clicked", "--mailing", "A1"}, "l=demo&p=veltrano&m=A1&t=1"},
        {{"--mailing= B&2 =x", "--who-read"}, "l=demo&p=veltrano&m=+B%262+%3Dx&t=0"},
        {{"--mailing", "\nC\n3", "--who-read"}, "l=demo&p=veltrano&m=C3&t=0"},
    };
    service().answer(kRecipientsPath, "00\r\n0\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const qsizetype before = requestsTo(kRecipientsPath).size();
        const Finished finished =
            runSignedIn(QStringList{"export", "--force", "--output", target} << c.arguments);
        EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
        const QList<TestServer::Request> sent = requestsTo(kRecipientsPath).mid(before);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().method, "POST");
        EXPECT_EQ(sent.front().body, c.body);
        EXPECT_EQ(sent.front().header("Content-Type"), "application/x-www-form-urlencoded");
    }
    EXPECT_TRUE(requestsTo(kListMailingsPath).isEmpty()) << "no sign-in request before it";
}

TEST_F(ExportTest, anExistingFileIsKeptWithoutForceAndNothingIsAsked) {
    const QByteArray old = "old@example.com\r\n\r\n";
    ASSERT_TRUE(writeFile(target, old));
    service().answer(kRecipientsPath, "00\r\n1\r\nnew@example.com\r\n");

    const Finished kept = exportTo(target);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.output, "");
    EXPECT_EQ(kept.error, "\"" + target.toUtf8() + "\" already exists; --force replaces it.\n");
    EXPECT_TRUE(service().requests().isEmpty());
    EXPECT_EQ(contentsOf(target), old);

    const Finished replaced = exportTo(target, {"--force"});
    EXPECT_EQ(replaced.status, 0) << replaced.error.toStdString();
    EXPECT_EQ(contentsOf(target), "new@example.com\r\n\r\n");
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

TEST_F(ExportTest, aLinkToNothingCountsAsAnExistingFile) {
    ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), target));
    const Finished finished = exportTo(target);
    EXPECT_EQ(finished.status, 1);
    EXPECT_TRUE(service().requests().isEmpty());
}

class ExportFaultTest : public ExportTest, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(ExportFaultTest, printsTheWindowsMessageAndKeepsTheOldFile) {
    const QByteArray old = "old@example.com\r\n\r\n";
    ASSERT_TRUE(writeFile(target, old));
    GetParam().script(service());
    const Finished finished = exportTo(target, {"--force"});

    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.error, printedMessage(GetParam().message));
    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportFaultTest, ::testing::ValuesIn(kDownloadFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, aFileThatCannotBeWrittenGivesTheReasonAndEndsWithOne) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("a folder"));
    ASSERT_TRUE(writeFile(folder.filePath("plain-file"), "x"));
    const struct {
        QString path;
        QStringList options;
        QByteArray reason;
    } cases[] = {
        {folder.filePath("missing/recipients.txt"), {}, "No such file or directory"},
        {folder.filePath("plain-file/recipients.txt"), {}, "Not a directory"},
        {folder.filePath("a folder"), {"--force"}, "it is a folder, not a regular file"},
    };
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Finished finished = exportTo(c.path, c.options);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.output, "");
        EXPECT_EQ(finished.error, "The recipients could not be saved to \"" + c.path.toUtf8() +
                                      "\": " + c.reason + "\n");
    }
}

} // namespace

// The export command: the window's recipients request, the same file bytes as the window's
// Download for the same reply, its atomic save, and the window's outcome for every failed reply.
#include "tests/client/testfiles.h"
#include "tests/commands/scriptedfixture.h"

#include <QDir>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared base of the export tests. It builds the signed-in export command line, lists what the
// temporary folder holds, and fixes the default output path inside that folder.
class ExportTest : public ScriptedTest {
protected:
    // `options` come before "export". For example, {"--force"} yields "--force export --mailing A1
    // --who-read --output path", and runSignedIn then appends "--user demo --password-stdin" and
    // writes "veltrano\n" to the standard input.
    Finished exportTo(const QString& path, QStringList options = {}) {
        return runSignedIn(options << "export"
                                   << "--mailing"
                                   << "A1"
                                   << "--who-read"
                                   << "--output" << path);
    }

    // Hidden files and folders are included. Any temporary file left by an interrupted or failed
    // save therefore shows up, and the single-name comparisons in the tests fail.
    QStringList filesInFolder() const {
        return QDir(folder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // `folder` is a member of the ScriptedTest base, so it is built before this initializer reads
    // it.
    const QString target = folder.filePath("recipients.txt");
};

class ExportFileTest : public ExportTest, public ::testing::WithParamInterface<ExportCase> {};

// The same cases hold the window's Download to the same file (Form1ExportFileTest).
TEST_P(ExportFileTest, writesTheBytesOfTheWindowsDownloadAndTellsTheCount) {
    // The server is created on first use by service(), so it starts here with this case's reply.
    service().answer(kRecipientsPath, GetParam().reply);
    const Finished finished = exportTo(target);

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(contentsOf(target), GetParam().file);
    // With a file as output, the count goes to the standard error, never among the data.
    EXPECT_EQ(finished.output, "") << "the standard output carries data only";
    EXPECT_EQ(finished.error, GetParam().message.toUtf8() + '\n');
    // Only the target is left, with no temporary file from the save beside it.
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

// The case's name becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Replies, ExportFileTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, tooLittleMemoryForTheExportTextIsTheGenericFailureNotACrash) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator ends the program when memory runs out, where "
                    "the C library's reports the failure";
#endif
    // Bare CRs: each becomes CR LF, so the export text is made beside the whole reply.
    constexpr qsizetype kReply = qsizetype(64) << 20;
    // The reply is 64 MiB of CRs. Doubling them to CR LF needs about 128 MiB more, beyond the 64
    // MiB of room allowed below.
    const QByteArray reply = "00\r\n5\r\n" + QByteArray(kReply, '\r');
    service().trickle(kRecipientsPath, {reply, 2, std::chrono::milliseconds(1500)});
    const QString target = folder.filePath("recipients.txt");
    // Room for the whole reply, whose room the transfer makes at its first bytes, but not for
    // the export text beside it (twice the reply, each CR becoming a CR LF).
    const Finished finished = runSignedInWithAddressSpaceBounded(
        {"export", "--mailing", "A1", "--who-read", "--output", target}, kRecipientsPath,
        rlim_t(kReply));
    // A crash would show as a signal, not status 1; the message reports which signal.
    EXPECT_EQ(finished.status, 1) << "ended by signal " << finished.signal;
    EXPECT_EQ(finished.error, printedMessage(kGenericFailure));
    // A failed export leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(target));
}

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
    // Zero recipients is enough here, since only the request is checked.
    service().answer(kRecipientsPath, "00\r\n0\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // The server keeps every request across the loop, so only those after this count belong to
        // this run.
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
    // runSignedIn gives the credentials directly, and the export sends no list-mailings request to
    // check them first.
    EXPECT_TRUE(requestsTo(kListMailingsPath).isEmpty()) << "no sign-in request before it";
}

TEST_F(ExportTest, sendsACodeThatIsNotUtf8AsItsBytesAsListPrintsThem) {
    service().answer(kRecipientsPath, "00\r\n0\r\n");
    // runInShell works in `folder`, so the relative name is the same file as `target`. `printf`
    // gives the bytes 'A', 0xFF, 0xE9, which are not valid UTF-8.
    const Finished finished = runInShell(
        R"sh("$command" export --who-read --user demo --password-stdin --output recipients.txt )sh"
        R"sh(--mailing "$(printf 'A\377\351')")sh",
        "veltrano\n");
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    ASSERT_EQ(requestsTo(kRecipientsPath).size(), 1);
    // Each raw byte is percent-encoded on its own, with no conversion to UTF-8 first.
    EXPECT_EQ(requestsTo(kRecipientsPath).front().body, "l=demo&p=veltrano&m=A%FF%E9&t=0");
}

TEST_F(ExportTest, anExistingFileIsKeptWithoutForceAndNothingIsAsked) {
    const QByteArray old = "old@example.com\r\n\r\n";
    ASSERT_TRUE(writeFile(target, old));
    service().answer(kRecipientsPath, "00\r\n1\r\nnew@example.com\r\n");

    // Without `--force` the command stops before any request. The server's empty request list
    // checks that.
    const Finished kept = exportTo(target);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.output, "");
    EXPECT_EQ(kept.error,
              failureLine("\"" + target.toUtf8() + "\" already exists; --force replaces it."));
    EXPECT_TRUE(service().requests().isEmpty());
    EXPECT_EQ(contentsOf(target), old);

    const Finished replaced = exportTo(target, {"--force"});
    EXPECT_EQ(replaced.status, 0) << replaced.error.toStdString();
    // Every export ends with an empty line: one recipient gives "line CR LF" followed by one more
    // CR LF.
    EXPECT_EQ(contentsOf(target), "new@example.com\r\n\r\n");
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

TEST_F(ExportTest, aLinkToNothingCountsAsAnExistingFile) {
    // QFile::link makes `target` a symbolic link to a name that does not exist.
    ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), target));
    const Finished finished = exportTo(target);
    EXPECT_EQ(finished.status, 1);
    // The refusal comes from the name existing as a link, not from what it points to; no request
    // is sent.
    EXPECT_TRUE(service().requests().isEmpty());
}

class ExportFaultTest : public ExportTest, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(ExportFaultTest, printsTheWindowsMessageAndKeepsTheOldFile) {
    const QByteArray old = "old@example.com\r\n\r\n";
    ASSERT_TRUE(writeFile(target, old));
    // Each fault scripts the server its own way before the run.
    GetParam().script(service());
    // `--force` is given so that only the fault, not the existing file, can make the run fail.
    const Finished finished = exportTo(target, {"--force"});

    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.error, printedMessage(GetParam().message));
    // A failed download leaves the old file as it was and no temporary file beside it.
    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportFaultTest, ::testing::ValuesIn(kDownloadFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, aFileThatCannotBeWrittenGivesTheReasonAndEndsWithOne) {
    // The folder name contains a space. Paths are quoted in the message, so it still reads
    // unambiguously.
    ASSERT_TRUE(QDir(folder.path()).mkdir("a folder"));
    // A regular file used as a directory in a path gives ENOTDIR ("Not a directory").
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
    // The reasons are the C library's English error texts, because the fixture sets LANG=C.UTF-8.
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Finished finished = exportTo(c.path, c.options);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.output, "");
        EXPECT_EQ(finished.error, failureLine("The recipients could not be saved to \"" +
                                              c.path.toUtf8() + "\": " + c.reason));
    }
}

// Returns 0 when stat fails. It is used to show that the log is the same file before and after the
// export.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(ExportTest, aStandardStreamAsOutputIsWrittenIntoWithoutForceAndNeverReplaced) {
    service().answer(kRecipientsPath, "00\r\n2\r\nr1\r\nr2\r\n");
    const QString log = folder.filePath("cron.log");
    // "/dev/stdout" and "/dev/stderr" name the process's own streams. Here they are the appended
    // log file, not the test's pipes.
    for (const char* stream : {"/dev/stdout", "/dev/stderr"}) {
        SCOPED_TRACE(stream);
        const bool toOutput = QByteArray(stream) == "/dev/stdout";
        // Rewritten on every pass, so each stream starts from the same one-line log.
        ASSERT_TRUE(writeFile(log, "the shell's log\n"));
        const ino_t before = inodeOf(log);
        QProcess program;
        // Append mode puts the program's writes after the shell's line instead of over it.
        if (toOutput)
            program.setStandardOutputFile(log, QIODevice::Append);
        else
            program.setStandardErrorFile(log, QIODevice::Append);
        start(program,
              {"export", "--mailing", "A1", "--who-read", "--output", stream, "--user", "demo",
               "--password-stdin"},
              "veltrano\n");
        const Finished finished = finish(program);

        EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
        EXPECT_EQ(contentsOf(log), "the shell's log\nr1\r\nr2\r\n\r\n");
        // An unchanged inode shows the stream was written into, not replaced by a new file.
        EXPECT_EQ(inodeOf(log), before);
        // The count never among the recipients.
        EXPECT_EQ(finished.output, "");
        // The count is printed only when the recipients went to the standard output. With
        // "/dev/stderr" as output, the count would land among the data, so it is left out.
        EXPECT_EQ(finished.error, toOutput ? "2 recipients were saved\n" : "");
        EXPECT_EQ(filesInFolder(), QStringList("cron.log"));
    }
}

TEST_F(ExportTest, aFileThatAppearsDuringTheRequestIsKeptWithoutForce) {
    // The reply comes with a 1500 ms argument, and the test creates the file while the command
    // waits for it.
    service().answer(kRecipientsPath, "00\r\n1\r\nnew@example.com\r\n", 200,
                     std::chrono::milliseconds(1500));
    QProcess program;
    start(program,
          {"export", "--mailing", "A1", "--who-read", "--output", target, "--user", "demo",
           "--password-stdin"},
          "veltrano\n");
    // Polls every 10 ms until the request arrives, or until the program has ended, so the loop
    // cannot hang.
    while (requestsTo(kRecipientsPath).isEmpty() && program.state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QByteArray old = "the file that appeared\n";
    ASSERT_TRUE(writeFile(target, old));
    const Finished finished = finish(program);

    EXPECT_EQ(finished.status, 1);
    // The existence check before the request is not the only check. The save itself fails with
    // EEXIST ("File exists") rather than overwriting the new file.
    EXPECT_EQ(finished.error, failureLine("The recipients could not be saved to \"" +
                                          target.toUtf8() + "\": File exists"));
    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

TEST_F(ExportTest, aFileSizeLimitIsReportedAndLeavesNoFileBehind) {
    // The single 64 KiB recipient line is far beyond the 4096-byte file-size limit set below.
    service().answer(kRecipientsPath, "00\r\n1\r\n" + QByteArray(64 * 1024, 'r') + "\r\n");
    const QByteArray old = "old@example.com\r\n";
    const QString kept = folder.filePath("kept.txt");
    ASSERT_TRUE(writeFile(kept, old));
    // Both a new file and a replacement of an existing one must fail the same way.
    for (const QString& path : {target, kept}) {
        SCOPED_TRACE(path.toStdString());
        QProcess program;
        // This runs in the child before exec. It lowers the soft RLIMIT_FSIZE to 4096 bytes and
        // restores SIGXFSZ's default action, which would end the process. The expected signal 0
        // therefore means the program itself deals with SIGXFSZ and reports EFBIG.
        program.setChildProcessModifier([] {
            const rlimit limit{4096, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
        });
        start(program,
              {"export", "--mailing", "A1", "--who-read", "--output", path, "--force", "--user",
               "demo", "--password-stdin"},
              "veltrano\n");
        const Finished finished = finish(program);
        EXPECT_EQ(finished.signal, 0);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.error, failureLine("The recipients could not be saved to \"" +
                                              path.toUtf8() + "\": File too large"));
    }
    // The existing file keeps its bytes despite `--force`.
    EXPECT_EQ(contentsOf(kept), old);
    // Neither the new target nor any temporary file remains.
    EXPECT_EQ(filesInFolder(), QStringList("kept.txt"));
}

TEST_F(ExportTest, aFileNameThatIsNotUtf8IsTheUsersBytes) {
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    // 0xE9 bytes that are not valid UTF-8, written by `printf '\351'` in the script below.
    const QByteArray name = "r\xe9sum\xe9.txt";
    const QString script =
        QStringLiteral(R"("$command" export --mailing A1 --who-read --user demo --password-stdin )"
                       R"sh(--output "$(printf 'r\351sum\351.txt')")sh");
    const Finished saved = runInShell(script, "veltrano\n");
    EXPECT_EQ(saved.status, 0) << saved.error.toStdString();
    // Opened by the raw bytes, proving the file name was not converted to another encoding.
    const int file = open(QByteArray(QFile::encodeName(folder.path()) + "/" + name).constData(),
                          O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0) << "the file under the name's own bytes";
    char contents[16] = {};
    // "r1\r\n\r\n" is 6 bytes: the line and the closing empty line.
    EXPECT_EQ(read(file, contents, sizeof contents), 6);
    EXPECT_EQ(QByteArray(contents), "r1\r\n\r\n");
    close(file);

    const Finished kept = runInShell(script, "veltrano\n");
    EXPECT_EQ(kept.status, 1);
    // Shown as ls shows such a name at a terminal.
    EXPECT_EQ(kept.error,
              failureLine("\"r\\xE9sum\\xE9.txt\" already exists; --force replaces it."));
}

TEST_F(ExportTest, aClosedStandardOutputDoesNotMatterToAnExportIntoAFile) {
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    // `>&-` closes file descriptor 1. Only the count goes to the standard error, so the export
    // still succeeds.
    const Finished finished =
        runInShell(R"("$command" export --mailing A1 --who-read --user demo --password-stdin )"
                   R"(--output recipients.txt >&-)",
                   "veltrano\n");
    EXPECT_EQ(finished.status, 0);
    // The count is not pluralized differently for one recipient.
    EXPECT_EQ(finished.error, "1 recipients were saved\n");
    EXPECT_EQ(contentsOf(target), "r1\r\n\r\n");
}

// With `--output -` the recipients go to the closed descriptor 1, and the write fails with EBADF.
TEST_F(ExportTest, aClosedStandardOutputIsAWriteErrorForAnExportIntoIt) {
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    const Finished finished =
        runInShell(R"("$command" export --mailing A1 --who-read --user demo --password-stdin )"
                   R"(--output - >&-)",
                   "veltrano\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error,
              failureLine("The recipients could not be written: Bad file descriptor"));
}

TEST_F(ExportTest, aStandardOutputWhoseReaderStoppedEndsTheExportBySigpipeWithoutAWord) {
    // 1 MiB of output is more than a pipe buffer, so writes continue after `head` has exited.
    service().answer(kRecipientsPath, "00\r\n1\r\n" + QByteArray(1024 * 1024, 'r') + "\r\n");
    const Finished finished =
        runInShell(R"sh("$command" export --mailing A1 --who-read --user demo --password-stdin )sh"
                   R"sh(--output /dev/stdout | head -c 1 >/dev/null; echo "${PIPESTATUS[0]}")sh",
                   "veltrano\n");
    // 141 is 128 + 13, the exit status bash gives for a process ended by SIGPIPE. runInShell
    // restores SIGPIPE's default action for this.
    EXPECT_EQ(finished.output, "141\n");
    // The pipe error is printed nowhere; the signal alone ends the run.
    EXPECT_EQ(finished.error, "");
}

// Whether the process has a file open in `folder` that has no name there, or a hidden one: the new
// export file while it is written.
bool writesTheNewFileIn(qint64 process, const QString& folder) {
    // On Linux, the /proc link of a file opened with O_TMPFILE reads "<folder>/#<inode>
    // (deleted)".
    const QByteArray unnamed = QFile::encodeName(folder) + "/#";
    const QByteArray hidden = QFile::encodeName(folder) + "/.";
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process));
    for (const QString& entry : descriptors.entryList(QDir::AllEntries | QDir::System)) {
        // readlink does not add a terminating NUL, so only `length` bytes are used.
        char target[4096];
        const ssize_t length = readlink(QFile::encodeName(descriptors.filePath(entry)).constData(),
                                        target, sizeof target);
        // A descriptor closed between listing and reading makes readlink return -1; it becomes an
        // empty view that matches nothing.
        const QByteArrayView text(target, std::max<ssize_t>(length, 0));
        if (text.startsWith(unnamed) || text.startsWith(hidden))
            return true;
    }
    return false;
}

TEST_F(ExportTest, aSigtermWhileTheFileIsWrittenEndsTheCommandAndKeepsTheOldFile) {
    const QByteArray old = "old@example.com\r\n";
    ASSERT_TRUE(writeFile(target, old));
    // The 128 MiB body keeps the file being written long enough for the loop below to catch it.
    service().answer(kRecipientsPath, "00\r\n1\r\n" + QByteArray(128 * 1024 * 1024, 'r') + "\r\n");
    QProcess program;
    start(program,
          {"export", "--mailing", "A1", "--who-read", "--output", target, "--force", "--user",
           "demo", "--password-stdin"},
          "veltrano\n");
    // Busy-waits with no sleep, so the short window while the new file is open is not missed. The
    // loop also ends if the program exits.
    while (program.state() == QProcess::Running &&
           !writesTheNewFileIn(program.processId(), folder.path())) {
    }
    kill(pid_t(program.processId()), SIGTERM);
    const Finished finished = finish(program);

    // The process ends by SIGTERM itself, not by an exit status after handling it.
    EXPECT_EQ(finished.signal, SIGTERM) << finished.error.toStdString();
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(contentsOf(target), old);
    // Neither a renamed-in partial file nor a hidden temporary file remains.
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

TEST_F(ExportTest, theCountIsLeftOutWhenTheStandardErrorIsTheFileWrittenInPlace) {
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    ASSERT_TRUE(writeFile(target, "old\n"));
    // A second hard link gives the target two names. Its standard error is also appended to the
    // same file below.
    ASSERT_EQ(link(QFile::encodeName(target).constData(),
                   QFile::encodeName(folder.filePath("other-name.txt")).constData()),
              0);
    const Finished finished =
        runInShell(R"sh("$command" export --mailing A1 --who-read --user demo --password-stdin )sh"
                   R"sh(--output recipients.txt --force 2>>recipients.txt)sh",
                   "veltrano\n");
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.output, "");
    // The old text is gone and no count line is in the file, although the standard error points
    // into it.
    EXPECT_EQ(contentsOf(target), "r1\r\n\r\n");
}

TEST_F(ExportTest, aSigtermEndsAnExportBlockedOnAStalledPipe) {
    service().answer(kRecipientsPath, "00\r\n1\r\n" + QByteArray(1024 * 1024, 'r') + "\r\n");
    // The helper never reads the FIFO, so the write blocks once its buffer is full. It then sends
    // SIGTERM 500 ms after the request arrives.
    const Finished finished = terminatedWhileWritingToAStalledPipe(
        {"export", "--mailing", "A1", "--who-read", "--output", "/dev/stdout"}, kRecipientsPath);
    EXPECT_EQ(finished.signal, SIGTERM);
}

} // namespace

namespace {

// One way of choosing the output, with the standard error that goes with it.
struct StreamsCase {
    const char* name;
    const char* options;
    bool toOutput; // the recipients on the standard output, else in the file
    QByteArray error;
};

// Lets googletest print the case by its name instead of by its bytes.
void PrintTo(const StreamsCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportStreamsTest : public ExportTest, public ::testing::WithParamInterface<StreamsCase> {};

TEST_P(ExportStreamsTest, theStandardOutputCarriesTheRecipientsOnlyAndExactly) {
    // The recipients include escape bytes, a non-ASCII character and a backslash. They must reach
    // the output byte for byte, with nothing escaped or dropped.
    const QByteArray recipients = "r1\x1b]52;c;SGk=\x07\r\n\xe2\x80\xaer2\\\r\n";
    service().answer(kRecipientsPath, "00\r\n2\r\n" + recipients);
    // A file named "-" is no output file.
    ASSERT_TRUE(writeFile(folder.filePath("-"), "kept"));
    const Finished finished =
        runInShell(QStringLiteral(R"("$command" export --mailing A1 --who-read --user demo )"
                                  R"(--password-stdin %1)")
                       .arg(QLatin1String(GetParam().options)),
                   "veltrano\n");

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    // The closing "\r\n" is the empty line every export ends with.
    EXPECT_EQ(finished.output, GetParam().toOutput ? recipients + "\r\n" : "");
    EXPECT_EQ(finished.error, GetParam().error);
    EXPECT_EQ(contentsOf(folder.filePath("-")), "kept");
    if (!GetParam().toOutput) {
        EXPECT_EQ(contentsOf(target), recipients + "\r\n");
    }
}

// "dashWithForce" and "devStdoutWithForce" show that `--force` changes nothing for a stream.
// "fileQuiet" uses the short `-q`.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ExportStreamsTest,
    ::testing::Values(StreamsCase{"dash", "--output -", true, "2 recipients were saved\n"},
                      StreamsCase{"dashQuiet", "--output - --quiet", true, ""},
                      StreamsCase{"dashWithForce", "--output - --force", true,
                                  "2 recipients were saved\n"},
                      StreamsCase{"devStdoutWithForce", "--output /dev/stdout --force", true,
                                  "2 recipients were saved\n"},
                      StreamsCase{"fileQuiet", "--output recipients.txt -q", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A way of slowing the service, and whether the recipients go to the standard output.
struct SlowServiceCase {
    const char* name;
    std::function<void(TestServer&)> script;
    bool toOutput = false; // --output -, else the file
};

void PrintTo(const SlowServiceCase& c, std::ostream* out) {
    *out << c.name;
}

class MaxTimeTest : public ExportTest, public ::testing::WithParamInterface<SlowServiceCase> {};

TEST_P(MaxTimeTest, endsAServiceThatDoesNotFinishInTimeAndWritesNothing) {
    const QByteArray old = "old@example.com\r\n";
    ASSERT_TRUE(writeFile(target, old));
    // The case's script sets up the slow reply before the run.
    GetParam().script(service());
    const Finished finished =
        runSignedIn({"export", "--mailing", "A1", "--who-read", "--max-time", "1.5", "--force",
                     "--output", GetParam().toOutput ? QStringLiteral("-") : target});

    // The time limit ends the run with status 1, not with a signal.
    EXPECT_EQ(finished.signal, 0);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.error, failureLine("The service did not finish within 1.5 s."));
    // When the time runs out, the target keeps its old bytes even with `--force`.
    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(filesInFolder(), QStringList("recipients.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Services, MaxTimeTest,
    ::testing::Values(SlowServiceCase{"silent",
                                      [](TestServer& server) {
                                          // The server takes the request and never replies.
                                          server.stayQuiet(kRecipientsPath);
                                      }},
                      // Each byte keeps the transfer's own time-out from ending it.
                      SlowServiceCase{"oneByteAtATime",
                                      [](TestServer& server) {
                                          // The body trickles in with 400 ms between parts, so the
                                          // transfer never idles long enough for its own time-out.
                                          // Only `--max-time` can end it.
                                          server.trickle(kRecipientsPath,
                                                         {"00\r\n1\r\nr1\r\n", 11,
                                                          std::chrono::milliseconds(400)});
                                      }},
                      SlowServiceCase{"intoTheStandardOutput",
                                      [](TestServer& server) { server.stayQuiet(kRecipientsPath); },
                                      true}),
    [](const auto& info) { return std::string(info.param.name); });

// The 1.5 s spent waiting for the password is more than `--max-time 1`. Success shows that the
// time limit starts after the password is read.
TEST_F(ExportTest, aPasswordTypedLateDoesNotCountAgainstMaxTime) {
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    QProcess program;
    program.setProcessEnvironment(environment);
    // Started here instead of by start(), which writes the input at once. This run must hold the
    // password back.
    program.start(QStringLiteral(VELTRANO_TEST_COPY),
                  {"export", "--mailing", "A1", "--who-read", "--output", target, "--max-time", "1",
                   "--user", "demo", "--password-stdin"});
    ASSERT_TRUE(program.waitForStarted(60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    program.write("veltrano\n");
    program.waitForBytesWritten(60000);
    // Closing the write channel ends the standard input after the password line.
    program.closeWriteChannel();
    const Finished finished = finish(program);

    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(contentsOf(target), "r1\r\n\r\n");
}

struct LogLinesCase {
    const char* name;
    QStringList options;
    QList<QByteArray> shown; // what the standard error holds, in this order
};

void PrintTo(const LogLinesCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportLogLinesTest : public ExportTest, public ::testing::WithParamInterface<LogLinesCase> {};

// Removes the fixture's rule that silences every veltrano category, so the program's own logging
// defaults apply.
TEST_P(ExportLogLinesTest, aFailedSaveIsPrintedOnceAndRequestsOnlyWhenVerbose) {
    environment.remove("QT_LOGGING_RULES");
    service().answer(kRecipientsPath, "00\r\n1\r\nr1\r\n");
    // The missing folder makes the save fail after a successful request.
    const QString path = folder.filePath("missing/recipients.txt");
    const Finished finished = run(QStringList{"export", "--mailing", "A1", "--who-read", "--output",
                                              path, "--user", "demo", "--password-stdin"}
                                      << GetParam().options,
                                  "s3cret-pw\n");

    EXPECT_EQ(finished.status, 1);
    const QByteArray failure = failureLine("The recipients could not be saved to \"" +
                                           path.toUtf8() + "\": No such file or directory");
    EXPECT_TRUE(finished.error.endsWith(failure)) << finished.error.toStdString();
    // The failure must be printed once, even when a log line about the same failure is also shown.
    EXPECT_EQ(finished.error.count(failure), 1);
    // Each search starts where the previous line was found, so the lines must appear in the listed
    // order.
    qsizetype at = 0;
    for (const QByteArray& line : GetParam().shown) {
        at = finished.error.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString() << " in " << finished.error.toStdString();
    }
    // Without `--verbose` nothing but the failure line is printed.
    if (GetParam().shown.isEmpty()) {
        EXPECT_EQ(finished.error, failure);
    }
    EXPECT_FALSE(finished.error.contains("s3cret")) << "no password";
    // Neither the password nor the user name may appear in any log line.
    EXPECT_FALSE(finished.error.contains("demo")) << "no user name";
}

// "11 bytes" is the length of "00\r\n1\r\nr1\r\n". The line stops before the duration, which
// varies from run to run.
const QByteArray kRequestLine =
    "veltrano.transport: POST http://127.0.0.1:" + QByteArray::number(kServicePort) +
    "/api/getmailingrecipients.php: HTTP status 200, 11 bytes in ";

INSTANTIATE_TEST_SUITE_P(Options, ExportLogLinesTest,
                         ::testing::Values(LogLinesCase{"plain", {}, {}},
                                           LogLinesCase{
                                               "verbose",
                                               {"--verbose"},
                                               {kRequestLine,
                                                "veltrano.export: Could not save the recipients"}},
                                           LogLinesCase{"shortVerbose", {"-v"}, {kRequestLine}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

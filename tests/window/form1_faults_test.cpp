// Faults of the service, of the bytes it sends and of the disk, as the user meets them in the
// window: one clear message, and nothing typed, remembered or saved before is lost.
#include "service/protocol.h"
#include "tests/client/testfiles.h"
#include "tests/support/faultservers.h"
#include "tests/support/plantedstore.h"
#include "tests/window/form1fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

using Message = RecordingUserPrompts::Message;
using Icon = UserPrompts::Icon;

// All of a string literal's bytes, NULs included.
template <std::size_t N> QByteArray bytes(const char (&literal)[N]) {
    // N - 1 drops the literal's own terminating NUL. Giving the length keeps any NULs inside the
    // literal, where a plain `const char*` would stop at the first one. For example, bytes("a\0b")
    // has size 3.
    return QByteArray(literal, N - 1);
}

// FaultScene asks for its three services through the overrides below. The fault tables use them to
// arrange each case against a scripted server, a resetting server or an untrusted TLS server.
class Form1FaultTest : public Form1Fixture, public FaultScene {
public:
    // Opens the window anew, talking to the service at `base` (ends with "api/").
    void talkTo(const QString& base) {
        // Assigning the unique_ptr destroys any earlier window first. Showing the new window
        // matters because the tests check whether panels are visible.
        window = std::make_unique<Form1>(prompts, base.toUtf8());
        window->show();
    }

    // The script runs against the shared server before its address is returned, so the fault is in
    // place before the window first talks to it.
    QString scriptedService(const std::function<void(TestServer&)>& script) override {
        script(server);
        return server.url("api/");
    }
    QString resettingService() override { return resetting.url("api/"); }
    std::optional<QString> untrustedTlsService() override { return untrustedTls.url("api/"); }

    ResettingServer resetting;
    UntrustedTlsServer untrustedTls;
};

// Sign-in -------------------------------------------------------------------------------------

class Form1SignInFaultTest : public Form1FaultTest,
                             public ::testing::WithParamInterface<SignInFault> {};

TEST_P(Form1SignInFaultTest, showsOneWarningAndKeepsTheSignInPanelAsTyped) {
    // `.value()` throws if the case arranges no address, which ends the test as a failure instead
    // of running without a service.
    talkTo(GetParam().arrange(*this).value());
    typeCredentials("demo", "veltrano");

    click(cmdLogin());
    EXPECT_EQ(prompts.messages(), std::vector<Message>({{GetParam().message, Icon::Warning}}));
    EXPECT_FALSE(showsMailingsPanel());
    EXPECT_TRUE(control("picLogin").isVisible());
    EXPECT_EQ(txtUsername().text(), "demo");
    EXPECT_EQ(txtPassword().text(), "veltrano");
    EXPECT_EQ(cmdLogin().tag(), "ON") << "Login stays usable for another try";
    // This count is checked for every case, including those that never point the window at the TLS
    // server.
    EXPECT_EQ(untrustedTls.requests(), 0) << "nothing is sent over an untrusted connection";
}

INSTANTIATE_TEST_SUITE_P(Faults, Form1SignInFaultTest, ::testing::ValuesIn(kSignInFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes as the service sends them ---------------------------------------------------------------

class Form1ServiceBytesTest : public Form1FaultTest {
protected:
    // Subclasses call this first, so every later step can rely on the folder existing.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
};

TEST_F(Form1ServiceBytesTest, namesWithNulAndInvalidUtf8AreListedAndDrawn) {
    // The names are: a NUL inside a name, two bytes that are not UTF-8, a two-byte sequence cut
    // after its first byte, and a three-byte sequence cut after two bytes.
    const QByteArray names[] = {bytes("Nul\0inside"), "Bad \xFF\xFE bytes", "Cut \xC3", "\xE2\x82"};
    QByteArray reply = "00\r\n4\r\n";
    for (const QByteArray& name : names)
        reply += "C|" + name + "\r\n";

    signIn(reply);
    ASSERT_EQ(rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rowText(row), QString::fromUtf8(names[row])) << row;
    // `grab()` paints the whole window, so drawing rows with these names is exercised and not only
    // storing them.
    EXPECT_FALSE(window->grab().isNull());
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(Form1ServiceBytesTest, recipientsReachTheFileByteForByte) {
    struct Case {
        const char* name;
        QByteArray recipients; // as sent, every line ended by CR LF
    };
    const Case cases[] = {
        {"nul bytes", bytes("a\0b@example.com\r\n\0\r\n")},
        {"invalid utf-8", "\xFF\xFE@example.com\r\nJ\xF6rg@example.com\r\ncut\xC3\r\n"},
        {"ten megabyte line", kTenMegabytes + "\r\n"},
    };
    signIn("00\r\n1\r\nA|First\r\n");
    clickRow(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to the same `target`, so every check reads the file produced by its own
        // download.
        server.answer(kRecipientsPath, "00\r\n1\r\n" + c.recipients);
        prompts.answerSaveWith(target);
        click(cmdDownload());
        // The reply's last, empty line and the file's own final line break follow.
        EXPECT_TRUE(contentsOf(target) == c.recipients + "\r\n") << "the file differs";
    }
}

// Download and export file ----------------------------------------------------------------------

// Signed in with one mailing selected; an earlier export sits where the save dialog points.
class Form1DownloadFaultTest : public Form1ServiceBytesTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so the folder is checked before the sign-in and the row
        // click.
        Form1ServiceBytesTest::SetUp();
        signIn("00\r\n1\r\nA|First\r\n");
        clickRow(0);
    }

    void keepAnOldExportAt(const QString& path) { ASSERT_TRUE(writeFile(path, oldExport)); }

    void download(const QString& path) {
        prompts.answerSaveWith(path);
        click(cmdDownload());
    }

    static Message saveWarning(const QString& path, const QString& reason) {
        return {"The recipients could not be saved to \"" + path + "\": " + reason, Icon::Warning};
    }

    // The old export ends in an empty line, as every export written by these tests does.
    const QByteArray oldExport = "old@example.com\r\n\r\n";
    // The reply announces 2 recipients and then lists exactly two lines.
    const QByteArray recipients = "00\r\n2\r\nnew@example.com\r\nother@example.com\r\n";
};

TEST_F(Form1DownloadFaultTest, aFailedRequestAsksNothingAndKeepsTheOldFile) {
    keepAnOldExportAt(target);
    // Each DownloadFault scripts the server in its own way. The message count taken before the
    // download shows that exactly one warning is added per case.
    for (const DownloadFault& c : kDownloadFaults) {
        SCOPED_TRACE(c.name);
        c.script(server);
        const std::size_t shownBefore = prompts.messages().size();
        download(target);
        ASSERT_EQ(prompts.messages().size(), shownBefore + 1);
        EXPECT_EQ(prompts.messages().back(), (Message{c.message, Icon::Warning}));
        EXPECT_EQ(prompts.saveRequests(), 0u) << "no save dialog after a failed request";
        EXPECT_EQ(contentsOf(target), oldExport);
        EXPECT_TRUE(showsMailingsPanel());
    }
}

// Mounts made here live in a mount namespace of this test's thread alone: they vanish with the
// process and are never seen by the machine's other processes. Needs root (CAP_SYS_ADMIN).
QString enterPrivateMountNamespace() {
    // The lambda runs once per process, and later calls return its cached result. An empty string
    // means success.
    static const QString failure = []() -> QString {
        if (unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare(CLONE_NEWNS): ") +
                   QString::fromLocal8Bit(strerror(errno));
        // Making / recursively private keeps the test's mounts from spreading to the namespace it
        // came from.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("making / private: ") + QString::fromLocal8Bit(strerror(errno));
        return {};
    }();
    return failure;
}

// A mount over a folder of the test, undone when the test ends.
class Mount {
public:
    // `ok()` tells whether it took; `error()` why not.
    Mount(const QString& source, const QString& folder, const char* type, unsigned long flags,
          const char* options = nullptr)
        : m_folder(folder.toLocal8Bit()) {
        // On failure, errno's text is kept as the reason, so `ok()` is simply whether that text is
        // empty.
        if (mount(source.toLocal8Bit().constData(), m_folder.constData(), type, flags, options) !=
            0)
            m_failure = QString::fromLocal8Bit(strerror(errno));
    }
    ~Mount() {
        if (ok())
            umount2(m_folder.constData(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool ok() const { return m_failure.isEmpty(); }
    const QString& error() const { return m_failure; }

private:
    QByteArray m_folder;
    QString m_failure;
};

// A folder that refuses every write, for root too: bound onto itself, then remounted read-only.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_bound(folder, folder, nullptr, MS_BIND) {
        // The read-only remount is a second step because a first bind mount does not apply
        // MS_RDONLY. The remount is only tried once the bind has taken.
        if (m_bound.ok() && mount(nullptr, folder.toLocal8Bit().constData(), nullptr,
                                  MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m_failure = QString::fromLocal8Bit(strerror(errno));
    }
    // A bind failure is reported before a remount failure. An empty result means both steps took.
    QString error() const { return m_bound.ok() ? m_failure : m_bound.error(); }

private:
    // When this member is destroyed, its bind mount is unmounted, which also undoes the read-only
    // remount on top of it.
    Mount m_bound;
    QString m_failure;
};

TEST_F(Form1DownloadFaultTest, anExportThatCannotBeWrittenWarnsAndKeepsTheOldFile) {
    if (const QString failure = enterPrivateMountNamespace(); !failure.isEmpty())
        GTEST_SKIP() << "needs root with CAP_SYS_ADMIN to mount: " << failure.toStdString();
    const QString readOnly = folder.filePath("read-only");
    const QString full = folder.filePath("full");
    ASSERT_TRUE(QDir().mkpath(readOnly) && QDir().mkpath(full));
    // The old export is written before the folder turns read-only, because it could not be written
    // afterwards.
    keepAnOldExportAt(readOnly + "/recipients.txt");
    const ReadOnlyFolder readOnlyMount(readOnly);
    ASSERT_EQ(readOnlyMount.error(), QString()) << "read-only bind mount";
    // Room for the old export, not for the new one.
    const Mount fullDisk("tmpfs", full, "tmpfs", 0, "size=16k");
    ASSERT_TRUE(fullDisk.ok()) << "tmpfs: " << fullDisk.error().toStdString();
    keepAnOldExportAt(full + "/recipients.txt");
    server.answer(kRecipientsPath, recipients + QByteArray(64 * 1024, 'r'));

    struct Case {
        const char* name;
        QString path;
        bool oldFile;
        QString reason; // the system's own words
    };
    // Only the missing-folder case expects no old file. For that case, contentsOf gives
    // "<missing>".
    const Case cases[] = {
        {"read-only folder", readOnly + "/recipients.txt", true, "Read-only file system"},
        {"missing folder", folder.filePath("missing/recipients.txt"), false,
         "No such file or directory"},
        {"full disk", full + "/recipients.txt", true, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shownBefore = prompts.messages().size();
        download(c.path);
        ASSERT_EQ(prompts.messages().size(), shownBefore + 1);
        EXPECT_EQ(prompts.messages().back(), saveWarning(c.path, c.reason));
        const QFileInfo file(c.path);
        EXPECT_EQ(contentsOf(c.path), c.oldFile ? oldExport : "<missing>");
        // Hidden entries are listed too, so a dot-named temporary file left by the failed write
        // would be caught.
        EXPECT_EQ(QDir(file.path()).entryList(QDir::Files | QDir::Hidden),
                  c.oldFile ? QStringList("recipients.txt") : QStringList())
            << "no half-written file left behind";
    }
    // The save does not create folders, even when the path asks for one.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("missing"))) << "no folder is made";
}

TEST_F(Form1DownloadFaultTest, aFullDiskLeavesAFileWrittenInPlaceAsItWas) {
    if (const QString failure = enterPrivateMountNamespace(); !failure.isEmpty())
        GTEST_SKIP() << "needs root with CAP_SYS_ADMIN to mount: " << failure.toStdString();
    const QString full = folder.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    const Mount fullDisk("tmpfs", full, "tmpfs", 0, "size=16k");
    ASSERT_TRUE(fullDisk.ok()) << "tmpfs: " << fullDisk.error().toStdString();
    // Another name for it, so that it is written in place.
    const QString linked = full + "/recipients.txt";
    keepAnOldExportAt(linked);
    // A second hard link to the same file, named other-name.txt, is created in the tmpfs.
    ASSERT_EQ(link(QFile::encodeName(linked).constData(),
                   QFile::encodeName(full + "/other-name.txt").constData()),
              0);
    server.answer(kRecipientsPath, recipients + QByteArray(64 * 1024, 'r'));

    download(linked);
    EXPECT_EQ(prompts.messages().back(), saveWarning(linked, "No space left on device"));
    EXPECT_EQ(contentsOf(linked), oldExport) << "not cut short";
    // Both names must still be there, and nothing else may sit beside them.
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden),
              QStringList({"other-name.txt", "recipients.txt"}));
}

TEST_F(Form1DownloadFaultTest, aFileThatIsAMountIsWrittenInPlace) {
    if (const QString failure = enterPrivateMountNamespace(); !failure.isEmpty())
        GTEST_SKIP() << "needs root with CAP_SYS_ADMIN to mount: " << failure.toStdString();
    // As a container is handed one file of its host.
    const QString host = folder.filePath("host.txt");
    keepAnOldExportAt(host);
    keepAnOldExportAt(target);
    // The host file is bound over `target`. Linux refuses to rename a file onto a mount point, so
    // only a write into the file itself reaches `host`.
    const Mount handed(host, target, nullptr, MS_BIND);
    ASSERT_TRUE(handed.ok()) << handed.error().toStdString();
    server.answer(kRecipientsPath, recipients);

    download(target);
    EXPECT_EQ(prompts.messages().back(), (Message{"2 recipients were saved", Icon::Information}));
    // The file holds the two recipients followed by the final empty line, and it is seen through
    // the host's name.
    EXPECT_EQ(contentsOf(host), "new@example.com\r\nother@example.com\r\n\r\n");
}

TEST_F(Form1DownloadFaultTest, aLinkToNothingChosenInTheDialogIsNotFollowed) {
    const QString planted = folder.filePath("planted.txt");
    // The symlink points at a name that does not exist, relative to the test folder.
    ASSERT_EQ(symlink("elsewhere.txt", QFile::encodeName(planted).constData()), 0);
    server.answer(kRecipientsPath, recipients);

    download(planted);
    // The expected reason is EEXIST's text, and the link's target must never be created.
    EXPECT_EQ(prompts.messages().back(), saveWarning(planted, "File exists"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("elsewhere.txt")));
}

TEST_F(Form1DownloadFaultTest, aFileSizeLimitWarnsAndKeepsTheOldFileWhereverItIsWritten) {
    const QString linked = folder.filePath("linked.txt");
    keepAnOldExportAt(target);
    keepAnOldExportAt(linked);
    ASSERT_EQ(link(QFile::encodeName(linked).constData(),
                   QFile::encodeName(folder.filePath("other-name.txt")).constData()),
              0);
    server.answer(kRecipientsPath, recipients + QByteArray(64 * 1024, 'r'));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit drops to 4096 bytes. The hard limit is kept, so it can be raised back at
    // the end of the test.
    const rlimit limit{4096, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // A plain file and a file with a second hard link must both keep their old contents.
    for (const QString& path : {target, linked}) {
        SCOPED_TRACE(path.toStdString());
        download(path);
        EXPECT_EQ(prompts.messages().back(), saveWarning(path, "File too large"));
        EXPECT_EQ(contentsOf(path), oldExport);
    }
    // The limit is restored before the folder listing below, so that listing runs without it.
    setrlimit(RLIMIT_FSIZE, &before);
    // The filter keeps only names that begin with a dot, so any hidden temporary file fails the
    // check.
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QRegularExpression("^\\.")),
              QStringList())
        << "no hidden file left";
}

// The kind of node at `path`, and its device numbers for a device; not followed if a link.
std::pair<mode_t, dev_t> nodeAt(const QString& path) {
    struct stat status {};
    // lstat does not follow a link. A path with nothing at it gives {0, 0}.
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    // S_IFMT keeps only the type bits, so permission changes are not compared. st_rdev would show
    // if a device node had been swapped.
    return {status.st_mode & S_IFMT, status.st_rdev};
}

bool makeSocketAt(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path must also hold the terminating NUL, hence >= rather than >.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closing the socket leaves its file on disk, and that file is the node the test needs.
    close(listener);
    return bound;
}

TEST_F(Form1DownloadFaultTest, anExportOntoWhatIsNotARegularFileWarnsAndLeavesItAsItWas) {
    const QString pipe = folder.filePath("pipe");
    const QString device = folder.filePath("device");
    const QString socket = folder.filePath("socket");
    const QString subfolder = folder.filePath("subfolder");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << std::strerror(errno);
    // Open for reading and writing, the FIFO lets any opener and a small write through at once,
    // so a save that wrongly writes there cannot hang the test, and what it wrote stays readable.
    QFile pipeEnd;
    ASSERT_TRUE(pipeEnd.open(::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK),
                             QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    // The null device's numbers, in the test's own folder: nothing under /dev is ever at stake.
    const bool deviceMade =
        mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // errno is read straight after mknod, before the later calls can overwrite it.
    const QString whyNoDevice = QString::fromLocal8Bit(std::strerror(errno));
    ASSERT_TRUE(makeSocketAt(socket)) << std::strerror(errno);
    ASSERT_TRUE(QDir().mkpath(subfolder));
    server.answer(kRecipientsPath, recipients);

    struct Case {
        QString path;
        QString reason;
    };
    std::vector<Case> cases = {
        {pipe, "it is a named pipe (FIFO), not a regular file"},
        {socket, "it is a socket, not a regular file"},
        {subfolder, "it is a folder, not a regular file"},
        {subfolder + "/", "it is a folder, not a regular file"},
    };
    // The device case is only added when mknod succeeded.
    if (deviceMade)
        cases.push_back({device, "it is a device, not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto before = nodeAt(c.path);
        const std::size_t shownBefore = prompts.messages().size();
        download(c.path);
        ASSERT_EQ(prompts.messages().size(), shownBefore + 1) << "one warning, no confirmation";
        EXPECT_EQ(prompts.messages().back(), saveWarning(c.path, c.reason));
        // The node's type and device numbers must match what they were before the download.
        EXPECT_EQ(nodeAt(c.path), before) << "left as it was";
    }
    char unread = 0;
    // On this empty non-blocking FIFO, the read fails with EAGAIN. Bytes written into the FIFO
    // would instead be read back here.
    EXPECT_EQ(read(pipeEnd.handle(), &unread, 1), -1) << "bytes were written into the FIFO";
    EXPECT_EQ(errno, EAGAIN);
    // The names are listed in sorted order, which QDir's listing is expected to match.
    const QStringList made = {"device", "pipe", "socket", "subfolder"};
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              deviceMade ? made : QStringList({"pipe", "socket", "subfolder"}))
        << "no file left beside them";
    EXPECT_TRUE(QDir(subfolder).isEmpty());
    // The skip comes last so that every other check has already run.
    if (!deviceMade)
        GTEST_SKIP() << "the device node needs root (CAP_MKNOD) and was not tried: "
                     << whyNoDevice.toStdString();
}

// Settings ------------------------------------------------------------------------------------

TEST_F(Form1FaultTest, twoInstancesRememberingAtOnceLeaveOneWholeUserNameAndPassword) {
    const QStringList users = {"alice", "bob"};
    const QStringList passwords = {"alice-Secret-1", "bob-Secret-2"};
    // Each shares this test's home and Secret Service, as two instances of one user do.
    std::array<QProcess, 2> instances;
    // Both processes start before either is waited on, so their saves can overlap. The third
    // argument is passed to each instance unchanged.
    for (std::size_t i = 0; i < instances.size(); ++i)
        instances[i].start(VELTRANO_REMEMBER_INSTANCE, {users[i], passwords[i], "25"});
    for (QProcess& instance : instances) {
        // The wait is 120 seconds for each instance. A hang fails the test instead of blocking the
        // run.
        ASSERT_TRUE(instance.waitForFinished(120'000)) << "an instance hangs";
        EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(instance.exitCode(), 0) << instance.readAllStandardError().toStdString();
    }

    restart();
    // Each field is only checked to be one of the two values given.
    EXPECT_TRUE(users.contains(txtUsername().text())) << txtUsername().text().toStdString();
    EXPECT_TRUE(passwords.contains(txtPassword().text())) << "the password was lost";
    EXPECT_TRUE(chkSaveSettings().isChecked());
}

TEST_F(Form1FaultTest, aDamagedStoreStartsEmptyAndTheNextSignInIsRememberedWhole) {
    // The store lives under the test's own XDG_CONFIG_HOME, so every damage stays in the test's
    // home.
    const QString store =
        qEnvironmentVariable("XDG_CONFIG_HOME") + "/veltrano-helper/registry.sqlite3";
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"not a database",
         [&] {
             ASSERT_TRUE(writeFile(store, QByteArray(8192, 'Z')));
         }},
        // Its own SQL would run with every read of the start or every save of the sign-in.
        {"keys a view over an endless query",
         [&] {
             plantInStore(store.toStdString(), kEndlessKeysView);
         }},
        {"triggers of someone else",
         [&] {
             plantInStore(store.toStdString(), kEndlessWriteTriggers);
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // A sign-in is remembered before each damage, so the damaged store has something to lose.
        rememberCredentials("before", "before-Secret");
        damage();

        restart();
        EXPECT_EQ(txtUsername().text(), "") << "the damaged store reads as empty";
        EXPECT_EQ(txtPassword().text(), "") << "a password counts only with its user name";
        EXPECT_TRUE(prompts.messages().empty());
        typeCredentials("demo", "veltrano");
        chkSaveSettings().setChecked(true);
        server.answer(kListMailingsPath, "00\r\n1\r\nA|First\r\n");
        click(cmdLogin());
        ASSERT_TRUE(showsMailingsPanel());

        // The second restart shows that the store now holds the new sign-in whole.
        restart();
        EXPECT_EQ(txtUsername().text(), "demo");
        EXPECT_EQ(txtPassword().text(), "veltrano");
    }
}

} // namespace

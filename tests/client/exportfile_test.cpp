// Where the export file goes when the chosen name is a symbolic link, and what a replaced file
// keeps: real links, folders and owners in a temporary folder.
#include "client/exportfile.h"
#include "tests/client/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// Found by gtest through the argument's namespace, which is the global one.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The reason a save failed, empty when it did not, so each case names what it expects in one
// column.
QString reasonOf(const Outcome<Done>& saved) {
    return saved.succeeded() ? QString() : saved.failure().cause();
}

const QString kRefusedLink = QStringLiteral(
    "it is a symbolic link that another user placed in a shared folder, and such links are not "
    "followed");

bool isLink(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

class ExportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(writeFile(victim, oldContents));
    }

    // Makes `link` point at `target`, owned by `owner`.
    static void plantLink(const QString& target, const QString& link, uid_t owner) {
        ASSERT_EQ(
            symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
            << std::strerror(errno);
        ASSERT_EQ(lchown(QFile::encodeName(link).constData(), owner, gid_t(-1)), 0)
            << std::strerror(errno);
    }

    // Makes `home` the folder of `user`, who can reach it.
    void giveHomeTo(uid_t user) {
        ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        ASSERT_EQ(chown(QFile::encodeName(home).constData(), user, user), 0);
    }

    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString victim = home + "/victim.txt";
    const QByteArray oldContents = "the victim's own file\n";
};

// Owners other than the user running the test; chown() to them needs root.
constexpr uid_t kFolderOwner = 60001;
constexpr uid_t kStranger = 60002;

struct LinkCase {
    const char* name;
    mode_t folderMode;
    uid_t linkOwner;        // the user running the test when 0
    bool throughFolderLink; // the link names the folder on the way, not the file
    bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportLinkRuleTest : public ExportFileTest, public ::testing::WithParamInterface<LinkCase> {};

// As the kernel's fs.protected_symlinks rule, whatever it is set to on this machine.
TEST_P(ExportLinkRuleTest, followsALinkOnlyWhereTheProtectedSymlinkRuleWould) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the shared folder and the link other owners";
    const LinkCase& c = GetParam();
    const QString shared = root.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chown(QFile::encodeName(shared).constData(), kFolderOwner, gid_t(-1)), 0);
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
    const QString link = shared + "/recipients";
    plantLink(c.throughFolderLink ? home : victim, link,
              c.linkOwner == 0 ? geteuid() : c.linkOwner);
    const QString chosen = c.throughFolderLink ? link + "/victim.txt" : link;

    const QString failure = reasonOf(saveExportFile(chosen, "new recipient"));
    if (c.followed) {
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(contentsOf(victim), "new recipient\r\n");
    } else {
        EXPECT_EQ(failure, kRefusedLink);
        EXPECT_EQ(contentsOf(victim), oldContents);
    }
    EXPECT_TRUE(isLink(link)) << "the link itself is never replaced";
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot),
              QStringList("recipients"));
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList("victim.txt"))
        << "no file left beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    Links, ExportLinkRuleTest,
    ::testing::Values(LinkCase{"strangersLinkInStickyWorldWritableFolder", 01777, kStranger, false,
                               false},
                      LinkCase{"strangersFolderLinkOnTheWay", 01777, kStranger, true, false},
                      LinkCase{"usersOwnLink", 01777, 0, false, true},
                      LinkCase{"folderOwnersLink", 01777, kFolderOwner, false, true},
                      LinkCase{"worldWritableButNotSticky", 0777, kStranger, false, true},
                      LinkCase{"stickyButNotWorldWritable", 01775, kStranger, false, true},
                      LinkCase{"usersOwnFolderLinkOnTheWay", 01777, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFileTest, walksLinksAsTheKernelDoes) {
    const QString links = root.filePath("links");
    ASSERT_TRUE(QDir().mkpath(links + "/sub"));
    struct Case {
        const char* name;
        QString target;  // where the link points
        QString chosen;  // the name chosen in the dialog
        QString written; // the file that gets the recipients; empty when refused
        QString reason;
    };
    // Relative links are read from the link's own folder, chains are followed, loops end.
    ASSERT_EQ(symlink("../chained", QFile::encodeName(links + "/sub/second").constData()), 0);
    ASSERT_EQ(symlink("x", QFile::encodeName(links + "/y").constData()), 0);
    const Case cases[] = {
        {"relative", "../home/victim.txt", links + "/relative", victim, {}},
        {"chain", "sub/second", links + "/first", links + "/chained", {}},
        {"dangling makes its target", "new.txt", links + "/dangling", links + "/new.txt", {}},
        {"loop", "y", links + "/x", {}, "Too many levels of symbolic links"},
        {"link to a folder", "sub", links + "/folder", {}, "it is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(symlink(QFile::encodeName(c.target).constData(),
                          QFile::encodeName(c.chosen).constData()),
                  0);
        EXPECT_EQ(reasonOf(saveExportFile(c.chosen, c.name)), c.reason);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(contentsOf(c.written), QByteArray(c.name) + "\r\n");
        }
        EXPECT_TRUE(isLink(c.chosen));
    }
}

TEST_F(ExportFileTest, aReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), 0640), 0);
    ASSERT_EQ(reasonOf(saveExportFile(victim, "new")), QString());
    const QString fresh = home + "/fresh.txt";
    const mode_t umaskNow = umask(0022);
    ASSERT_EQ(reasonOf(saveExportFile(fresh, "new")), QString());
    umask(umaskNow);

    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(victim).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(ExportFileTest, anyNameTheFolderAllowsCanBeSaved) {
    struct Case {
        qsizetype length;
        QString reason;
    };
    // 255 bytes is the longest name that ext4, tmpfs and most others allow.
    const Case cases[] = {{200, {}}, {255, {}}, {256, "File name too long"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString name = home + "/" + QString(c.length, u'n');
        EXPECT_EQ(reasonOf(saveExportFile(name, "new")), c.reason);
        EXPECT_EQ(contentsOf(name), c.reason.isEmpty() ? "new\r\n" : "<missing>");
    }
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QDir(home).entryList(QDir::Files))
        << "no temporary file left";
}

// Acts as another user until it ends, as far as permission checks go; needs root.
class ActingAs {
public:
    explicit ActingAs(uid_t user)
        : m_acting(setegid(gid_t(user)) == 0 && seteuid(user) == 0) {}
    ~ActingAs() {
        if (seteuid(0) != 0 || setegid(0) != 0)
            std::abort(); // the rest of the tests would run with the wrong rights
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

    bool ok() const { return m_acting; }

private:
    bool m_acting;
};

TEST_F(ExportFileTest, aFileTheUserMayNotWriteIsNotReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The user's own folder, so that only the file itself stands in the way.
    giveHomeTo(kStranger);
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"made read-only by the user", kStranger, 0444},
        {"another user's file", kFolderOwner, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(QFile::encodeName(victim).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), c.mode), 0);
        {
            const ActingAs user(kStranger);
            ASSERT_TRUE(user.ok());
            EXPECT_EQ(reasonOf(saveExportFile(victim, "new")), "Permission denied");
        }
        EXPECT_EQ(contentsOf(victim), oldContents);
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList("victim.txt"));
    }
}

struct ReplacedCase {
    const char* name;
    uid_t saver; // root when 0
    uid_t owner;
    gid_t group;
    mode_t mode;
    gid_t groupAfter;
    mode_t modeAfter;
};

TEST_F(ExportFileTest, aReplacedFileIsNeverMoreOpenThanItWas) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the old file other owners";
    giveHomeTo(kStranger);
    const ReplacedCase cases[] = {
        {"group kept", 0, kStranger, kFolderOwner, 0640, kFolderOwner, 0640},
        {"no set-id bits for a new owner", 0, kStranger, kStranger, 06755, kStranger, 0755},
        {"a group the saver is not in loses its share", kStranger, kStranger, kFolderOwner, 0664,
         kStranger, 0604},
    };
    for (const ReplacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(QFile::encodeName(victim).constData(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), c.mode), 0);
        {
            const ActingAs saver(c.saver == 0 ? 0 : c.saver);
            ASSERT_TRUE(saver.ok());
            EXPECT_EQ(reasonOf(saveExportFile(victim, c.name)), QString());
        }
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(victim).constData(), &status), 0);
        EXPECT_EQ(contentsOf(victim), QByteArray(c.name) + "\r\n");
        EXPECT_EQ(status.st_gid, c.groupAfter);
        EXPECT_EQ(status.st_mode & 07777, c.modeAfter);
    }
}

// As the kernel's fs.protected_regular rule: the same owners as for links, whatever it is set to.
TEST_F(ExportFileTest, aFileAnotherUserLeftInASharedFolderIsNotReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the shared folder and the file other owners";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t fileOwner; // the user running the test when 0
        bool replaced;
    };
    const Case cases[] = {
        {"stranger's file in a sticky, world-writable folder", 01777, kStranger, false},
        {"user's own file there", 01777, 0, true},
        {"folder owner's file there", 01777, kFolderOwner, true},
        {"stranger's file in a folder that is not sticky", 0777, kStranger, true},
    };
    const QString shared = root.filePath("shared");
    const QString planted = shared + "/recipients.txt";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chown(QFile::encodeName(shared).constData(), kFolderOwner, kFolderOwner), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(planted, oldContents));
        // Open to its owner's group, which must not gain a share of the user's recipients.
        ASSERT_EQ(chmod(QFile::encodeName(planted).constData(), 0660), 0);
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(),
                        c.fileOwner == 0 ? geteuid() : c.fileOwner, c.fileOwner),
                  0);
        ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);

        const QString failure = reasonOf(saveExportFile(planted, "new"));
        EXPECT_EQ(failure, c.replaced ? QString()
                                      : "it is a file that another user placed in a shared "
                                        "folder, and such files are not replaced");
        EXPECT_EQ(contentsOf(planted), c.replaced ? "new\r\n" : oldContents);
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList("recipients.txt"));
    }
}

} // namespace

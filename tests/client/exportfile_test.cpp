// Where the export file goes when the chosen name is a symbolic link, and what a replaced file
// keeps: real links, folders and owners in a temporary folder.
#include "client/exportfile.h"
#include "tests/client/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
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

// The exact reason the save gives for a link it will not follow; the cases compare whole strings,
// so any change to the wording shows up here.
const QString kRefusedLink = QStringLiteral(
    "it is a symbolic link that another user placed in a shared folder, and such links are not "
    "followed");

// Saves as the window does after its dialog asked before replacing.
QString save(const QString& path, QByteArrayView body,
             ExistingFile existing = ExistingFile::Replace) {
    // The path goes through QFile::encodeName, so saveExportFile gets the local 8-bit bytes the
    // file system sees.
    return reasonOf(saveExportFile(QFile::encodeName(path), body, existing));
}

// lstat examines the name itself, so this tells whether a link is still in place rather than what
// it points at.
bool isLink(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Each test gets a fresh temporary root with home/victim.txt holding oldContents; a refused save
// is shown to be harmless by finding that text unchanged.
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
        // lchown sets the owner of the link itself, which is what the link rule looks at;
        // gid_t(-1) leaves the group as it is.
        ASSERT_EQ(lchown(QFile::encodeName(link).constData(), owner, gid_t(-1)), 0)
            << std::strerror(errno);
    }

    // Makes `home` the folder of `user`, who can reach it.
    void giveHomeTo(uid_t user) {
        // The temporary root must let others through; otherwise the other user could not reach
        // home at all, and every save would fail for that reason instead.
        ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        ASSERT_EQ(chown(QFile::encodeName(home).constData(), user, user), 0);
    }

    QTemporaryDir root;
    // Only a path here; SetUp creates the folder.
    const QString home = root.filePath("home");
    // The file that every refused save must leave as it was.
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
    // Whether the save is expected to write through the link into victim.txt rather than refuse.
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
    // The shared folder belongs to a third user, so a link can be owned by the saver, by the
    // folder's owner or by a stranger.
    ASSERT_EQ(chown(QFile::encodeName(shared).constData(), kFolderOwner, gid_t(-1)), 0);
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
    const QString link = shared + "/recipients";
    // With throughFolderLink, the link stands for home itself, and the chosen name reaches
    // victim.txt through it.
    plantLink(c.throughFolderLink ? home : victim, link,
              c.linkOwner == 0 ? geteuid() : c.linkOwner);
    const QString chosen = c.throughFolderLink ? link + "/victim.txt" : link;

    const QString failure = save(chosen, "new recipient");
    if (c.followed) {
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(contentsOf(victim), "new recipient\r\n");
    } else {
        EXPECT_EQ(failure, kRefusedLink);
        EXPECT_EQ(contentsOf(victim), oldContents);
    }
    EXPECT_TRUE(isLink(link)) << "the link itself is never replaced";
    // Whether refused or followed, the save may leave nothing besides the link in the shared
    // folder.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot),
              QStringList("recipients"));
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList("victim.txt"))
        << "no file left beside the target";
}

// Only the first two cases refuse: the folder is sticky and world-writable (01777) and the link
// belongs to a stranger. Each other case changes one of those conditions: the link belongs to the
// saver or to the folder's owner, the folder lacks the sticky bit (0777), or others may not write
// it (01775).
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

// Links in a folder the test owns, so only how the path is walked is tested, not who owns what.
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
    // y points at x, and the loop case makes x point at y.
    ASSERT_EQ(symlink("x", QFile::encodeName(links + "/y").constData()), 0);
    // Tracing the chain case: first leads to sub/second, which leads to ../chained, so the text
    // lands in links/chained. A dangling link creates the file it names, the loop fails with the
    // kernel's text for ELOOP, and a link to a folder is refused.
    const Case cases[] = {
        {"relative", "../home/victim.txt", links + "/relative", victim, {}},
        {"chain", "sub/second", links + "/first", links + "/chained", {}},
        {"dangling makes its target", "new.txt", links + "/dangling", links + "/new.txt", {}},
        {"loop", "y", links + "/x", {}, "Too many levels of symbolic links"},
        {"link to a folder", "sub", links + "/folder", {}, "it is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plants its own link, so no two cases share a name.
        ASSERT_EQ(symlink(QFile::encodeName(c.target).constData(),
                          QFile::encodeName(c.chosen).constData()),
                  0);
        EXPECT_EQ(save(c.chosen, c.name), c.reason);
        if (!c.written.isEmpty()) {
            // Each case writes its own name as the body, so the file that received it is known;
            // every save adds CRLF after the body.
            EXPECT_EQ(contentsOf(c.written), QByteArray(c.name) + "\r\n");
        }
        // Following a link never replaces the link with the written file.
        EXPECT_TRUE(isLink(c.chosen));
    }
}

// Replacing keeps the old 0640; a new file made under umask 022 comes out as 0644, which is 0666
// with the umask's 022 taken off.
TEST_F(ExportFileTest, aReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), 0640), 0);
    ASSERT_EQ(save(victim, "new"), QString());
    const QString fresh = home + "/fresh.txt";
    // umask gives back the previous mask, which is restored right after so the rest of the process
    // keeps it.
    const mode_t umaskNow = umask(0022);
    ASSERT_EQ(save(fresh, "new"), QString());
    umask(umaskNow);

    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(victim).constData(), &status), 0);
    // The mask 07777 keeps the permission, set-id and sticky bits and drops the file type.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// Names of 200 and 255 bytes are saved; 256 fails with the text of ENAMETOOLONG and leaves no
// file.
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
        EXPECT_EQ(save(name, "new"), c.reason);
        EXPECT_EQ(contentsOf(name), c.reason.isEmpty() ? "new\r\n" : "<missing>");
    }
    // Listing with and without hidden entries gives the same names only when no dot-file is left
    // behind.
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QDir(home).entryList(QDir::Files))
        << "no temporary file left";
}

// Acts as another user until it ends, as far as permission checks go; needs root.
class ActingAs {
public:
    // The group goes first, because once the effective user is no longer root, setegid would be
    // refused. The user id doubles as the group id; ok() is false when either call fails.
    explicit ActingAs(uid_t user)
        : m_acting(setegid(gid_t(user)) == 0 && seteuid(user) == 0) {}
    // Root must be regained before setegid(0) is allowed, hence the reverse order.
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

// The folder belongs to kStranger, who also does the saving; the text compared is strerror's for
// EACCES, and no temporary file may remain.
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
            // Scoped so that root's rights are back before the checks that follow.
            const ActingAs user(kStranger);
            ASSERT_TRUE(user.ok());
            EXPECT_EQ(save(victim, "new"), "Permission denied");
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
    // The group and permission bits the replaced file must end up with.
    gid_t groupAfter;
    mode_t modeAfter;
};

TEST_F(ExportFileTest, aReplacedFileIsNeverMoreOpenThanItWas) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the old file other owners";
    giveHomeTo(kStranger);
    // Worked third case: kStranger is not in group kFolderOwner, so the group becomes kStranger's
    // and its rw bits are dropped, turning 0664 into 0604. In the second case, the set-uid and
    // set-gid bits of 06755 go, leaving 0755.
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
            // A saver of 0 acts as root, which seteuid(0) allows.
            const ActingAs saver(c.saver == 0 ? 0 : c.saver);
            ASSERT_TRUE(saver.ok());
            EXPECT_EQ(save(victim, c.name), QString());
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
    // Only the stranger's file in a sticky, world-writable folder is refused; the user's own file,
    // the folder owner's file and any file in a folder without the sticky bit are replaced.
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
        // Written afresh for each case, since the case before may have replaced it.
        ASSERT_TRUE(writeFile(planted, oldContents));
        // Open to its owner's group, which must not gain a share of the user's recipients.
        ASSERT_EQ(chmod(QFile::encodeName(planted).constData(), 0660), 0);
        // The owner's id doubles as the group; for the user's own file, that is group 0.
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(),
                        c.fileOwner == 0 ? geteuid() : c.fileOwner, c.fileOwner),
                  0);
        ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);

        const QString failure = save(planted, "new");
        EXPECT_EQ(failure, c.replaced ? QString()
                                      : "it is a file that another user placed in a shared "
                                        "folder, and such files are not replaced");
        EXPECT_EQ(contentsOf(planted), c.replaced ? "new\r\n" : oldContents);
        // Whatever the outcome, the planted name is the only one in the folder.
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList("recipients.txt"));
    }
}

// Opens for reading as `user` would; needs root.
int openErrorAs(uid_t user, const QString& path) {
    // Gives 0 when the open works, errno when it fails, and -1 when the test cannot act as the
    // user.
    const ActingAs acting(user);
    if (!acting.ok())
        return -1;
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno;
    close(file);
    return 0;
}

QByteArray attribute(const QString& path, const char* name) {
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size =
        getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray("<none>") : value.left(size);
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value) {
    return setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                    size_t(value.size()), 0) == 0;
}

// An ACL as the kernel keeps it in system.posix_acl_access or _default: the owner, the group and
// others as in `mode`, and one named user with `userPermissions`, under a mask of the group's.
QByteArray aclWithUser(mode_t mode, uid_t user, unsigned userPermissions) {
    // Layout: a 4-byte version 2, then one 8-byte entry per tag, made of a 2-byte tag, 2-byte
    // permissions and a 4-byte id, all in host byte order and in rising tag order, 44 bytes in
    // all. Example: mode 0644 gives owner 6, group 4, mask 4 and others 4.
    QByteArray acl;
    const auto add = [&acl](quint16 tag, unsigned permissions, quint32 id) {
        const quint16 perm = quint16(permissions);
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        acl.append(reinterpret_cast<const char*>(&id), 4);
    };
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char*>(&version), 4);
    constexpr quint32 kNoId = 0xFFFFFFFF;
    add(0x01, (mode >> 6) & 7, kNoId); // owner
    add(0x02, userPermissions, user);  // named user
    add(0x04, (mode >> 3) & 7, kNoId); // group
    // The mask caps the named user: with mode 0750 the mask is 5, so a named user given 7 gets
    // read and execute only.
    add(0x10, (mode >> 3) & 7, kNoId); // mask
    add(0x20, mode & 7, kNoId);        // others
    return acl;
}

constexpr uid_t kNobody = 65534;

// First, an access ACL that shuts nobody out must survive the replacement, along with a user
// attribute. Then a folder's default ACL that grants nobody access must not be taken up by a
// replaced file that had no ACL.
TEST_F(ExportFileTest, aReplacedFileKeepsItsAclAndAttributesAndStaysClosedToNobody) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the user nobody";
    ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), 0644), 0);
    const QByteArray acl = aclWithUser(0644, kNobody, 0);
    // A file system without ACLs answers EOPNOTSUPP, and there the test has nothing to check.
    if (!setAttribute(victim, "system.posix_acl_access", acl) && errno == EOPNOTSUPP)
        GTEST_SKIP() << "the temporary folder's file system has no ACLs";
    ASSERT_EQ(attribute(victim, "system.posix_acl_access"), acl);
    ASSERT_TRUE(setAttribute(victim, "user.origin", "the user's note"));
    // Others may read a 0644 file, yet the named entry with no permissions keeps nobody out.
    ASSERT_EQ(openErrorAs(kNobody, victim), EACCES) << "the ACL keeps nobody out";

    EXPECT_EQ(save(victim, "new"), QString());
    EXPECT_EQ(contentsOf(victim), "new\r\n");
    EXPECT_EQ(attribute(victim, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(victim, "user.origin"), "the user's note");
    EXPECT_EQ(openErrorAs(kNobody, victim), EACCES);

    // A folder's default ACL that the old file did not have does not open the new one.
    const QString shared = root.filePath("shared");
    const QString plain = shared + "/plain.txt";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(writeFile(plain, oldContents));
    ASSERT_EQ(chmod(QFile::encodeName(plain).constData(), 0640), 0);
    // Under the mask of 5 taken from 0750, a file newly created in this folder would give nobody
    // read and execute.
    ASSERT_TRUE(setAttribute(shared, "system.posix_acl_default", aclWithUser(0750, kNobody, 7)));
    ASSERT_EQ(openErrorAs(kNobody, plain), EACCES);
    EXPECT_EQ(save(plain, "new"), QString());
    EXPECT_EQ(contentsOf(plain), "new\r\n");
    EXPECT_EQ(openErrorAs(kNobody, plain), EACCES);
    // The replaced file has no access ACL at all, so none was taken from the folder.
    EXPECT_EQ(attribute(plain, "system.posix_acl_access"), "<none>");
}

// Four files that must be written in place: one with a second hard link, one in a folder the user
// cannot write, one shared in a sticky team folder, and one owned by another user in the user's
// own folder.
TEST_F(ExportFileTest, aFileWithOtherLinksOrInAFolderTheUserCannotWriteIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    giveHomeTo(kStranger);
    const QString otherName = home + "/other-name.txt";
    // A second name for victim.txt, so its link count is 2.
    ASSERT_EQ(link(QFile::encodeName(victim).constData(), QFile::encodeName(otherName).constData()),
              0);
    ASSERT_EQ(chown(QFile::encodeName(victim).constData(), kStranger, kStranger), 0);
    const QString locked = root.filePath("locked");
    const QString lockedFile = locked + "/recipients.txt";
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(writeFile(lockedFile, oldContents));
    ASSERT_EQ(chown(QFile::encodeName(lockedFile).constData(), kStranger, kStranger), 0);
    // locked stays root's with mode 0755, so kStranger may write the file but may not add or
    // rename files in its folder.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0755), 0);

    // A team's folder: the user may add files, but the sticky bit keeps others' files from being
    // renamed over, while the file itself is open to the team.
    // Another user's file that the user may write, in the user's own folder: it stays theirs.
    const QString others = home + "/others.txt";
    ASSERT_TRUE(writeFile(others, oldContents));
    ASSERT_EQ(chown(QFile::encodeName(others).constData(), kFolderOwner, kFolderOwner), 0);
    ASSERT_EQ(chmod(QFile::encodeName(others).constData(), 0666), 0);
    const QString team = root.filePath("team");
    const QString teamFile = team + "/shared.txt";
    ASSERT_TRUE(QDir().mkpath(team));
    ASSERT_TRUE(writeFile(teamFile, oldContents));
    ASSERT_EQ(chmod(QFile::encodeName(teamFile).constData(), 0666), 0);
    // team belongs to root with group kStranger, and acting as kStranger also sets that group. The
    // folder is therefore writable but sticky, and teamFile, written by root, cannot be renamed
    // over.
    ASSERT_EQ(chown(QFile::encodeName(team).constData(), 0, kStranger), 0);
    ASSERT_EQ(chmod(QFile::encodeName(team).constData(), 01775), 0);

    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(victim).constData(), &before), 0);
    {
        const ActingAs user(kStranger);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(save(victim, "linked"), QString());
        EXPECT_EQ(save(lockedFile, "locked"), QString());
        EXPECT_EQ(save(teamFile, "team"), QString());
        EXPECT_EQ(save(others, "others"), QString());
        // A new name still needs a folder the user can add to, so this save fails with EACCES's
        // text.
        EXPECT_EQ(save(locked + "/new.txt", "new"), "Permission denied")
            << "a new file still needs a folder it can go in";
    }
    EXPECT_EQ(contentsOf(victim), "linked\r\n");
    EXPECT_EQ(contentsOf(otherName), "linked\r\n") << "the other name shows the new text";
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(victim).constData(), &after), 0);
    // Same inode and still two links: the file was rewritten, not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(contentsOf(lockedFile), "locked\r\n");
    EXPECT_EQ(contentsOf(teamFile), "team\r\n") << "written in place";
    EXPECT_EQ(contentsOf(others), "others\r\n");
    struct stat othersAfter {};
    ASSERT_EQ(stat(QFile::encodeName(others).constData(), &othersAfter), 0);
    // Writing in place keeps the other user's ownership.
    EXPECT_EQ(othersAfter.st_uid, kFolderOwner);
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"other-name.txt", "others.txt", "victim.txt"}));
}

// A file size limit (ulimit -f) for as long as it lives.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        const struct rlimit limit { bytes, m_before.rlim_max };
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return m_set; }

private:
    struct rlimit m_before {};
    bool m_set = false;
};

// The 64 KiB body exceeds the 4096-byte limit for a replaced file, a new file and a file written
// in place. Each save fails with EFBIG's text, and the old text stays, even in the file written in
// place.
TEST_F(ExportFileTest, aFileSizeLimitIsReportedAndLeavesTheOldFileAndNoOther) {
    const QString linked = home + "/linked.txt";
    ASSERT_TRUE(writeFile(linked, oldContents));
    // The second name lies outside home, so home's listing stays at two names while linked.txt has
    // a link count of 2.
    ASSERT_EQ(link(QFile::encodeName(linked).constData(),
                   QFile::encodeName(root.filePath("second-name")).constData()),
              0);
    const QByteArray body(64 * 1024, 'r');
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(save(victim, body), "File too large");
        EXPECT_EQ(save(home + "/new.txt", body), "File too large");
        EXPECT_EQ(save(linked, body), "File too large") << "written in place";
    }
    EXPECT_EQ(contentsOf(victim), oldContents);
    EXPECT_EQ(contentsOf(linked), oldContents);
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"linked.txt", "victim.txt"}));
}

TEST_F(ExportFileTest, withoutReplacingAFileFoundThereIsKept) {
    // Keep refuses an existing name with EEXIST's text.
    EXPECT_EQ(save(victim, "new", ExistingFile::Keep), "File exists");
    EXPECT_EQ(contentsOf(victim), oldContents);
    // A link to nothing that appeared at the name is not followed to make a file elsewhere.
    const QString planted = home + "/planted.txt";
    ASSERT_EQ(symlink("elsewhere.txt", QFile::encodeName(planted).constData()), 0);
    // The dangling link counts as an existing name, and elsewhere.txt is never created.
    EXPECT_EQ(save(planted, "new", ExistingFile::Keep), "File exists");
    EXPECT_EQ(contentsOf(home + "/elsewhere.txt"), "<missing>");
    ASSERT_EQ(unlink(QFile::encodeName(planted).constData()), 0);
    EXPECT_EQ(save(home + "/fresh.txt", "new", ExistingFile::Keep), QString());
    EXPECT_EQ(contentsOf(home + "/fresh.txt"), "new\r\n");
}

// The new file's descriptor, once it is open: the one whose name is in `folder` and gone, or
// hidden there.
bool newFileIsOpen(const QString& folder) {
    // An unnamed file's descriptor reads back as a path that starts with the folder and "/#"; a
    // hidden one starts with the folder and "/.".
    const QByteArray unnamed = QFile::encodeName(folder) + "/#";
    const QByteArray hidden = QFile::encodeName(folder) + "/.";
    char target[PATH_MAX];
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(descriptor);
        // readlink does not end the text with a zero, so the view takes its length from the
        // result; a descriptor that is not open gives -1 and an empty view.
        const ssize_t length = readlink(name.constData(), target, sizeof target);
        const QByteArrayView text(target, std::max<ssize_t>(length, 0));
        if (text.startsWith(unnamed) || text.startsWith(hidden))
            return true;
    }
    return false;
}

// The thread spins until the save has its new file open, then writes appearing.txt; the 64 MiB
// body keeps the save busy meanwhile. With Keep the failure text is EEXIST's, with Replace it is a
// reason of its own, and either way the file that appeared is kept.
TEST_F(ExportFileTest, aFileThatAppearsWhileTheNewOneIsWrittenIsKept) {
    const struct {
        ExistingFile existing;
        const char* reason;
    } cases[] = {
        {ExistingFile::Keep, "File exists"},
        // Leave to replace, but its permissions were never looked at.
        {ExistingFile::Replace, "another file took its place while saving"},
    };
    const QString appearing = home + "/appearing.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Cleared once the save returns, so the thread stops spinning even if it never saw the
        // file open.
        std::atomic<bool> saving = true;
        std::thread other([&] {
            while (saving && !newFileIsOpen(home)) {
            }
            writeFile(appearing, oldContents);
        });
        const QString failure = save(appearing, QByteArray(64 * 1024 * 1024, 'r'), c.existing);
        saving = false;
        other.join();
        EXPECT_EQ(failure, c.reason);
        EXPECT_EQ(contentsOf(appearing), oldContents);
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"appearing.txt", "victim.txt"}));
        // Removed so the next case starts with the name free.
        ASSERT_EQ(unlink(QFile::encodeName(appearing).constData()), 0);
    }
}

QByteArray readAllOf(int descriptor) {
    QByteArray all;
    char buffer[4096];
    // Reads until end of file or an error; an error simply ends the text.
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;)
        all.append(buffer, got);
    return all;
}

// A name for an open descriptor writes into that descriptor as given. The log is 0444 and open for
// appending, yet it gets four appended lines and keeps its inode and mode.
TEST_F(ExportFileTest, aNameForAnOpenDescriptorIsWrittenIntoItAsItIs) {
    // The shell's log, opened for appending as `>>` does, read-only to everyone.
    const QString log = home + "/cron.log";
    ASSERT_TRUE(writeFile(log, "the shell's log\n"));
    ASSERT_EQ(chmod(QFile::encodeName(log).constData(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(log).constData(), &before), 0);
    // Without close-on-exec, as a descriptor that the program was started with has it.
    const int appended = open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(appended, 0);
    // Non-blocking, as some supervisors leave it: the save waits for room.
    int pipeEnds[2];
    // The 1 MiB body is more than a Linux pipe holds by default, so with O_NONBLOCK a writer meets
    // EAGAIN until the reader drains the pipe.
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
    // Opened with close-on-exec, unlike appended; naming it is refused later as a descriptor the
    // program was not given.
    const int ownUse = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const QString linkToIt = home + "/to-the-log";
    ASSERT_EQ(symlink(QByteArray("/dev/fd/" + QByteArray::number(appended)).constData(),
                      QFile::encodeName(linkToIt).constData()),
              0);

    const QString appendedName = QString::number(appended);
    // Four spellings of the same descriptor, the last through a link, each appending one "r1"
    // line.
    for (const QString& name : {"/dev/fd/" + appendedName, "/proc/self/fd/" + appendedName,
                                "/proc/thread-self/fd/" + appendedName, linkToIt}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(save(name, "r1", ExistingFile::Keep), QString());
    }
    const QByteArray large(1024 * 1024, 'r');
    QByteArray piped;
    std::thread reader([&] {
        // Clears O_NONBLOCK on the reading end, so the reader blocks until the write end is
        // closed.
        fcntl(pipeEnds[0], F_SETFL, 0);
        piped = readAllOf(pipeEnds[0]);
    });
    EXPECT_EQ(save("/dev/fd/" + QString::number(pipeEnds[1]), large, ExistingFile::Keep),
              QString());
    EXPECT_EQ(reasonOf(saveExportToDescriptor(pipeEnds[1], "given")), QString())
        << "as --output - will";
    close(pipeEnds[1]);
    reader.join();
    // The named save and the direct one arrive in order, each body followed by CRLF.
    EXPECT_EQ(piped, large + "\r\ngiven\r\n");
    close(pipeEnds[0]);
    close(appended);

    EXPECT_EQ(contentsOf(log), "the shell's log\nr1\r\nr1\r\nr1\r\nr1\r\n");
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(log).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_TRUE(isLink(linkToIt));

    struct Refused {
        QString name;
        QString reason;
    };
    // By the time of these saves, appended is closed. "01" and "+1" are not plain descriptor
    // numbers and give ENOENT's text. Another process's descriptor, the working-folder link and a
    // /proc setting are each refused with a reason of their own.
    const Refused refused[] = {
        {"/dev/fd/" + QString::number(appended), "Bad file descriptor"}, // closed by now
        {"/dev/fd/" + QString::number(ownUse), "Bad file descriptor"},   // not given to it
        {"/dev/fd/01", "No such file or directory"},
        {"/dev/fd/+1", "No such file or directory"},
        {"/proc/1/fd/0", "it is the system's link to what a process has open, not a file"},
        {"/proc/self/cwd", "it is the system's link to what a process has open, not a file"},
        {"/proc/self/comm", "it is a setting of the system, not a regular file"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(save(c.name, "r1"), c.reason);
    }
    close(ownUse);
}

// From here on, the kernel answers this process as a file system without unnamed files
// (O_TMPFILE) answers, such as NFS or vfat; with `withoutLinks` also without RENAME_NOREPLACE and
// hard links. For good: only in a child.
bool actAsAFileSystemWithoutUnnamedFiles(bool withoutLinks) {
    constexpr unsigned kUnnamedFileFlag = 020000000; // __O_TMPFILE
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const auto refuse = [&](unsigned error) {
        // Apart from the unnamed-file refusal, which always applies, each refusal turns into allow
        // unless withoutLinks is set.
        return withoutLinks || error == EOPNOTSUPP
                   ? sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error)
                   : allow;
    };
    // Filter trace: load the syscall number. For openat, test the flags argument for the
    // unnamed-file bit and answer EOPNOTSUPP when it is set, otherwise allow. renameat2 answers
    // EINVAL and linkat answers EPERM, but only when withoutLinks is set; every other call is
    // allowed. Jump offsets count from the next instruction, so openat's false branch skips 3 to
    // reach the renameat2 test.
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedFileFlag, 0, 5),
        refuse(EOPNOTSUPP),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        refuse(EINVAL),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        refuse(EPERM),
        allow,
    };
    const sock_fprog program{sizeof rules / sizeof rules[0], rules};
    // PR_SET_NO_NEW_PRIVS lets a process without root install the filter; both it and the filter
    // stay for the rest of the process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Saves in a child process on such a file system and gives its wait status: exit 0 when the save
// answered `expected`. `meanwhile` runs here with the child's process id.
int saveInAChildWithoutUnnamedFiles(
    bool withoutLinks, const std::function<QString()>& save, const QString& expected,
    const std::function<void(pid_t)>& meanwhile = [](pid_t) {}) {
    const pid_t child = fork();
    // The filter cannot be removed, so only the forked child carries it; exit 2 means it could not
    // be installed, and exit 1 means the save answered something else.
    if (child == 0) {
        if (!actAsAFileSystemWithoutUnnamedFiles(withoutLinks))
            _exit(2);
        _exit(save() == expected ? 0 : 1);
    }
    // Runs in the parent while the child saves.
    meanwhile(child);
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

bool hasHiddenFile(const QString& folder) {
    // Any name starting with a dot counts.
    return !QDir(folder)
                .entryList(QDir::Files | QDir::Hidden)
                .filter(QRegularExpression("^\\."))
                .isEmpty();
}

// With linkat and renameat2 still working, saves go through a hidden file. The cases are a new
// file with Keep, a replacement, a refusal with EEXIST, and a file-size failure that leaves
// victim.txt at "new". Then each signal must kill the child and leave no hidden file behind.
TEST_F(ExportFileTest, withoutUnnamedFilesAHiddenOneIsUsedAndRemovedOnFailureAndBySignals) {
    const QString fresh = home + "/fresh.txt";
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(
                  false, [&] { return save(fresh, "fresh", ExistingFile::Keep); }, {}),
              0);
    EXPECT_EQ(contentsOf(fresh), "fresh\r\n");
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(false, [&] { return save(victim, "new"); }, {}), 0);
    EXPECT_EQ(contentsOf(victim), "new\r\n");
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(
                  false, [&] { return save(fresh, "again", ExistingFile::Keep); }, "File exists"),
              0);
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(
                  false,
                  [&] {
                      // The limit is set inside the child, so the parent keeps its own.
                      const rlimit limit{4096, RLIM_INFINITY};
                      setrlimit(RLIMIT_FSIZE, &limit);
                      return save(victim, QByteArray(64 * 1024, 'r'));
                  },
                  "File too large"),
              0);
    EXPECT_EQ(contentsOf(victim), "new\r\n");

    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal));
        // A 32 MiB body, so the save can still be running when the parent sees its hidden file.
        const int status = saveInAChildWithoutUnnamedFiles(
            false, [&] { return save(victim, QByteArray(32 * 1024 * 1024, 'r')); }, {},
            [&](pid_t child) {
                siginfo_t ended{};
                // Spins until the hidden file shows or the child has ended; si_pid stays 0 while
                // the child runs, WNOHANG returns at once, and WNOWAIT leaves the child for
                // waitpid to collect.
                while (!hasHiddenFile(home) &&
                       waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       ended.si_pid == 0) {
                }
                kill(child, signal);
            });
        // The child must end by the very signal that was sent, not exit in some other way.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(hasHiddenFile(home));
    }
    EXPECT_EQ(contentsOf(victim), "new\r\n");
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"fresh.txt", "victim.txt"}));
}

// With renameat2 and linkat refused as well, a new name under Keep is refused with a reason of its
// own, while Replace still saves over victim.txt and onto the absent fresh.txt.
TEST_F(ExportFileTest, whereNoNameCanBeTakenWithoutReplacingTheSaveIsRefusedUnlessReplacing) {
    const QString fresh = home + "/fresh.txt";
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(
                  true, [&] { return save(fresh, "fresh", ExistingFile::Keep); },
                  "its file system cannot add a file without the risk of replacing one of the "
                  "same name that appeared meanwhile"),
              0);
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(true, [&] { return save(victim, "new"); }, {}), 0);
    EXPECT_EQ(contentsOf(victim), "new\r\n");
    EXPECT_EQ(saveInAChildWithoutUnnamedFiles(true, [&] { return save(fresh, "forced"); }, {}), 0);
    EXPECT_EQ(contentsOf(fresh), "forced\r\n");
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"fresh.txt", "victim.txt"}));
}

// A chroot or sandbox without /proc, through which an unnamed file gets its name.
TEST_F(ExportFileTest, withoutProcANewFileIsSavedThroughAHiddenName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to unmount /proc in a mount namespace of its own";
    const QString fresh = home + "/fresh.txt";
    const pid_t child = fork();
    if (child == 0) {
        // A mount namespace of its own, with mounts made private, so detaching /proc there leaves
        // the rest of the system as it is; exit 2 means this was not possible.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            umount2("/proc", MNT_DETACH) != 0)
            _exit(2);
        _exit(save(fresh, "fresh", ExistingFile::Keep).isEmpty() ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // Exit 2 is the child's sign that /proc could not be taken away.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "/proc cannot be unmounted here";
    // A raw status of 0 means the child exited normally with code 0.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(contentsOf(fresh), "fresh\r\n");
    // The hidden name used along the way is gone.
    EXPECT_FALSE(hasHiddenFile(home));
}

} // namespace

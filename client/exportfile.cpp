#include "client/exportfile.h"

#include "client/filedescriptor.h"
#include "client/removedonsignal.h"
#include "client/replacementfile.h"
#include "client/shownreason.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

// The path is walked one name at a time through folder descriptors, so what was checked is what
// is written: a name swapped for a link meanwhile is met as a link, never followed unseen.

namespace {

// Links followed in one walk at most, as the kernel allows.
constexpr int kLinkLimit = 40;

// Why the save, or a step of it, failed: the text the user is shown. None when it did its part, so
// that no text, not even an empty one, stands for success.
using Reason = std::optional<QString>;

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kFolderRefusal =
    QStringLiteral(QT_TRANSLATE_NOOP("ExportFile", "it is a folder, not a regular file"));

// Why an existing entry of this kind is not replaced; none for a regular file.
Reason refusalFor(mode_t mode) {
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return kFolderRefusal;
    if (S_ISFIFO(mode))
        return QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it is a named pipe (FIFO), not a regular file"));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it is a device, not a regular file"));
    if (S_ISSOCK(mode))
        return QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it is a socket, not a regular file"));
    return QStringLiteral(QT_TRANSLATE_NOOP("ExportFile", "it is not a regular file"));
}

// The kernel's fs.protected_symlinks and fs.protected_regular rule, applied here to every link on
// the way and to the file to be replaced: in a sticky, world-writable folder, only what the user or
// the folder's owner placed there is trusted.
bool isTrustedIn(const struct stat& entry, const struct stat& folder) {
    const bool sharedSticky = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !sharedSticky || entry.st_uid == geteuid() || entry.st_uid == folder.st_uid;
}

// What the user is told when the rule above refuses an entry.
const QString kUntrustedLink = QStringLiteral(QT_TRANSLATE_NOOP(
    "ExportFile", "it is a symbolic link that another user placed in a shared folder, and such "
                  "links are not followed"));
const QString kUntrustedFile = QStringLiteral(QT_TRANSLATE_NOOP(
    "ExportFile", "it is a file that another user placed in a shared folder, and such files are "
                  "not replaced"));

// `refusal` when the rule above does not trust `entry` in `folder`, the system's reason when the
// folder cannot be looked at, none when the entry may be used.
Reason whyUntrusted(const struct stat& entry, int folder, const QString& refusal) {
    struct stat folderStatus {};
    if (fstat(folder, &folderStatus) != 0)
        return systemReason(errno);
    if (!isTrustedIn(entry, folderStatus))
        return refusal;
    return std::nullopt;
}

// The names of a path in order; a final slash asks for a folder, like the kernel's walk.
QList<QByteArray> namesOf(const QByteArray& path) {
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    if (path.endsWith('/'))
        names.append(".");
    return names;
}

FileDescriptor openRootOrWorkingFolder(const QByteArray& path) {
    return FileDescriptor(open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// What the link points at; none when it cannot be read or points at nothing.
std::optional<QByteArray> linkText(const FileDescriptor& link) {
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = readlinkat(link.get(), "", text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return std::nullopt;
    text.truncate(length);
    return text;
}

// Where the file goes: its folder and its name there, which names no link; or one of the
// program's own open descriptors.
struct Target {
    FileDescriptor folder;
    QByteArray name;
    Reason failure;
    int descriptor = -1;
};

Target failed(QString reason) {
    return {FileDescriptor(), {}, std::move(reason)};
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `folder` lists the descriptors of this process (/proc/self/fd, which /dev/fd and
// /dev/stdout lead to, or the thread's own /proc/thread-self/fd).
bool isOwnDescriptorFolder(int folder) {
    struct stat status {};
    if (fstat(folder, &status) != 0)
        return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat ownStatus {};
        if (stat(own, &ownStatus) == 0 && sameFile(status, ownStatus))
            return true;
    }
    return false;
}

// The descriptor that `name` in the process's descriptor folder stands for, when the program was
// given it: what survived exec has no close-on-exec flag, while everything the program and its
// libraries open for themselves has it.
Target ownDescriptor(const QByteArray& name, bool last) {
    bool isNumber = false;
    const int descriptor = name.toInt(&isNumber);
    // Only the names the kernel lists: no sign, spaces or leading zeros.
    if (!isNumber || descriptor < 0 || QByteArray::number(descriptor) != name)
        return failed(systemReason(ENOENT));
    const int flags = fcntl(descriptor, F_GETFD);
    if (flags == -1 || (flags & FD_CLOEXEC) != 0)
        return failed(systemReason(EBADF));
    if (!last)
        return failed(systemReason(ENOTDIR));
    return {FileDescriptor(), {}, std::nullopt, descriptor};
}

// The system's links below /proc/PID stand for what a process has open, and their text is no
// path to walk; only those in /proc itself (self, thread-self, mounts) are plain links.
bool isProcessLink(int link, int folder) {
    struct statfs fileSystem {};
    struct stat folderStatus {};
    constexpr ino_t kProcRoot = 1;
    return fstatfs(link, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC &&
           fstat(folder, &folderStatus) == 0 && folderStatus.st_ino != kProcRoot;
}

const QString kProcessLink = QStringLiteral(QT_TRANSLATE_NOOP(
    "ExportFile", "it is the system's link to what a process has open, not a file"));

// The names still to walk, and the folder they start from.
struct Walk {
    FileDescriptor folder;
    QList<QByteArray> names;
    int linksFollowed = 0;
};

// Goes on from `link` to what it points at; gives the reason when it must not be followed.
Reason followLink(Walk& walk, const FileDescriptor& link, const struct stat& status) {
    if (Reason refusal = whyUntrusted(status, walk.folder.get(), kUntrustedLink))
        return refusal;
    if (++walk.linksFollowed > kLinkLimit)
        return systemReason(ELOOP);
    const std::optional<QByteArray> text = linkText(link);
    if (!text)
        return systemReason(ENOENT);
    if (text->startsWith('/')) {
        walk.folder = openRootOrWorkingFolder(*text);
        if (!walk.folder.isOpen())
            return systemReason(errno);
    }
    walk.names = namesOf(*text) + walk.names;
    return std::nullopt;
}

Target resolveTarget(const QByteArray& path) {
    Walk walk{openRootOrWorkingFolder(path), namesOf(path)};
    if (!walk.folder.isOpen())
        return failed(systemReason(errno));
    while (!walk.names.isEmpty()) {
        QByteArray name = walk.names.takeFirst();
        if (isOwnDescriptorFolder(walk.folder.get()))
            return ownDescriptor(name, walk.names.isEmpty());
        FileDescriptor entry(
            openat(walk.folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!entry.isOpen() && errno == ENOENT && walk.names.isEmpty())
            return {std::move(walk.folder), std::move(name), std::nullopt};
        if (!entry.isOpen() || fstat(entry.get(), &status) != 0)
            return failed(systemReason(errno));
        if (S_ISLNK(status.st_mode) && isProcessLink(entry.get(), walk.folder.get())) {
            return failed(kProcessLink);
        } else if (S_ISLNK(status.st_mode)) {
            if (Reason refusal = followLink(walk, entry, status))
                return failed(std::move(*refusal));
        } else if (walk.names.isEmpty()) {
            return {std::move(walk.folder), std::move(name), std::nullopt}; // lookAt() judges it
        } else if (!S_ISDIR(status.st_mode)) {
            return failed(systemReason(ENOTDIR));
        } else {
            walk.folder = std::move(entry);
        }
    }
    // Nothing named: the path, or the last link on the way, was only "/" or empty.
    return failed(kFolderRefusal);
}

// What stands at the target now: nothing, or a regular file that the user may write.
struct Existing {
    bool exists = false;
    mode_t permissions = 0; // without set-id bits, which were given by an owner the new file lacks
    gid_t group = 0;
    Reason failure;
    struct stat status {};
};

Existing refused(QString reason) {
    return {true, 0, 0, std::move(reason)};
}

// Why the regular file at the target must not be replaced; none when it may be.
Reason whyKept(const Target& target, const struct stat& file) {
    if (Reason refusal = whyUntrusted(file, target.folder.get(), kUntrustedFile))
        return refusal;
    // A file the user may not write, say one made read-only, is kept as opening it would be.
    if (faccessat(target.folder.get(), target.name.constData(), W_OK,
                  AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return systemReason(errno);
    return std::nullopt;
}

// /proc and /sys show the kernel's settings and state as regular files.
bool isSystemFile(int folder) {
    struct statfs fileSystem {};
    return fstatfs(folder, &fileSystem) == 0 &&
           (fileSystem.f_type == PROC_SUPER_MAGIC || fileSystem.f_type == SYSFS_MAGIC);
}

Existing lookAt(const Target& target) {
    struct stat status {};
    if (fstatat(target.folder.get(), target.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Existing{} : refused(systemReason(errno));
    if (S_ISLNK(status.st_mode))
        return refused(QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it became a symbolic link while saving")));
    if (Reason refusal = refusalFor(status.st_mode))
        return refused(std::move(*refusal));
    if (isSystemFile(target.folder.get()))
        return refused(QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it is a setting of the system, not a regular file")));
    if (Reason refusal = whyKept(target, status))
        return refused(std::move(*refusal));
    return {true, status.st_mode & 0777, status.st_gid, std::nullopt, status};
}

// Writes all of `bytes` at `offset`, or at the descriptor's own position when it is negative.
Reason writeAll(int descriptor, QByteArrayView bytes, off_t offset, const StopRequest& stopped) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A signal cuts a blocked write short, with or without EINTR.
        if (stopped && stopped())
            return systemReason(EINTR);
        const ssize_t written = offset < 0 ? write(descriptor, next, size_t(left))
                                           : pwrite(descriptor, next, size_t(left), offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A pipe that its owner made non-blocking: wait for room, never change its flags.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{descriptor, POLLOUT, 0};
            poll(&room, 1, -1);
            continue;
        }
        if (written < 0)
            return systemReason(errno);
        next += written;
        left -= written;
        if (offset >= 0)
            offset += written;
    }
    return std::nullopt;
}

// The body and the CR LF that ends its last line.
Reason writeExport(int descriptor, QByteArrayView body, off_t offset = -1,
                   const StopRequest& stopped = {}) {
    if (Reason failure = writeAll(descriptor, body, offset, stopped))
        return failure;
    return writeAll(descriptor, "\r\n", offset < 0 ? offset : offset + off_t(body.size()), stopped);
}

// A replaced file's group keeps its share only if the new file can belong to that group.
mode_t permissionsFor(int file, const Existing& replaced) {
    if (fchown(file, uid_t(-1), replaced.group) == 0)
        return replaced.permissions;
    return replaced.permissions & ~mode_t(S_IRWXG);
}

// The names of a file's extended attributes (its ACL among them), from `list` as listxattr()
// gives them.
template <typename List> std::optional<QList<QByteArray>> attributeNames(List list) {
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t listed = list(names.data(), size_t(names.size()));
        if (listed >= 0) {
            QList<QByteArray> split = names.left(listed).split('\0');
            split.removeAll(QByteArray());
            return split;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

std::optional<QByteArray> attributeValue(const QByteArray& file, const char* name) {
    for (;;) {
        const ssize_t size = getxattr(file.constData(), name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = getxattr(file.constData(), name, value.data(), size_t(value.size()));
        if (read >= 0)
            return value.left(read);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the new file every extended attribute of the old one; false when one cannot be given.
bool copyAttributes(const Target& target, const Existing& replaced, int newFile) {
    const FileDescriptor old(
        openat(target.folder.get(), target.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!old.isOpen() || fstat(old.get(), &status) != 0 || !sameFile(status, replaced.status))
        return false;
    const QByteArray oldFile = "/proc/self/fd/" + QByteArray::number(old.get());
    const std::optional<QList<QByteArray>> names = attributeNames(
        [&](char* list, size_t size) { return listxattr(oldFile.constData(), list, size); });
    // What the new file took from its folder, a default ACL say, and the old file lacks.
    const std::optional<QList<QByteArray>> inherited =
        attributeNames([&](char* list, size_t size) { return flistxattr(newFile, list, size); });
    if (!names || !inherited)
        return false;
    for (const QByteArray& name : *inherited) {
        if (!names->contains(name) && fremovexattr(newFile, name.constData()) != 0)
            return false;
    }
    for (const QByteArray& name : *names) {
        const std::optional<QByteArray> value = attributeValue(oldFile, name.constData());
        if (!value ||
            fsetxattr(newFile, name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    return true;
}

// Makes the new file what the old one was: its group, extended attributes and permissions, the
// permissions last, so that an ACL's mask never opens more than the old mode did. False when it
// cannot be made so.
bool takeOver(const Target& target, const Existing& replaced, int newFile) {
    // Another user's file stays theirs: root can give it to them, anyone else writes it in place.
    if (replaced.status.st_uid != geteuid() &&
        fchown(newFile, replaced.status.st_uid, gid_t(-1)) != 0)
        return false;
    const mode_t permissions = permissionsFor(newFile, replaced);
    return copyAttributes(target, replaced, newFile) && fchmod(newFile, permissions) == 0;
}

// Writes into one of the program's own descriptors, as a shell redirection would: whatever it
// leads to, from where it stands, without reopening, replacing or syncing it.
Reason writeToDescriptor(int descriptor, QByteArrayView body, const StopRequest& stopped) {
    if (stopped && stopped())
        return systemReason(EINTR);
    FileDescriptor own(fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!own.isOpen())
        return systemReason(errno);
    if (Reason failure = writeExport(own.get(), body, -1, stopped))
        return failure;
    if (own.closeChecked() != 0)
        return systemReason(errno);
    return std::nullopt;
}

// Room for `size` bytes, reserved before the old bytes are touched: a size limit or a full disk
// then fails with the old file as it was.
Reason reserve(int file, off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(size) > limit.rlim_cur)
        return systemReason(EFBIG);
    if (fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP)
        return systemReason(errno);
    return std::nullopt;
}

// Writes over the checked file itself, for what a new file in its place would lose: the file's
// other hard links, or its place in a folder the user cannot write. A failure after the room was
// reserved (an I/O error, a crash) leaves it cut short.
Reason writeInPlace(const Target& target, const Existing& checked, QByteArrayView body,
                    const StopRequest& stopped) {
    FileDescriptor file(openat(target.folder.get(), target.name.constData(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || fstat(file.get(), &status) != 0)
        return systemReason(errno);
    if (!sameFile(status, checked.status))
        return QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "it was replaced by another file while saving"));
    const off_t size = off_t(body.size()) + 2;
    if (Reason failure = reserve(file.get(), size))
        return failure;
    if (stopped && stopped())
        return systemReason(EINTR);
    // A signal now would leave the new text over the old one's tail: it waits for the end.
    const SignalsHeld held;
    if (Reason failure = writeExport(file.get(), body, 0))
        return failure;
    if (ftruncate(file.get(), size) != 0 || fdatasync(file.get()) != 0 || file.closeChecked() != 0)
        return systemReason(errno);
    return std::nullopt;
}

// What keeps a new file from the old one's place that a plain overwrite would not meet: a folder
// the user cannot write, a sticky folder's rule for another user's file, a file that is a mount.
bool keepsANewFileOut(int error) {
    return error == EACCES || error == EPERM || error == EBUSY;
}

// Whether the file there now is not the one whose group, permissions and attributes were taken.
bool changedMeanwhile(const Existing& before, const Existing& now) {
    return now.exists && (!before.exists || !sameFile(now.status, before.status) ||
                          now.status.st_nlink != before.status.st_nlink);
}

// A new file takes the target's place once it is whole and on the disk, so a failure or a crash
// leaves the old file or the whole new one.
Reason replace(const Target& target, const Existing& before, QByteArrayView body,
               ExistingFile existing, const StopRequest& stopped) {
    // Unreadable to others until it has the old file's permissions.
    ReplacementFile file(target.folder.get(), target.name, before.exists ? 0600 : 0666);
    if (before.exists && keepsANewFileOut(file.creationError()))
        return writeInPlace(target, before, body, stopped);
    if (file.creationError() != 0)
        return systemReason(file.creationError());
    if (Reason failure = writeExport(file.descriptor(), body))
        return failure;
    if (before.exists && !takeOver(target, before, file.descriptor()))
        return writeInPlace(target, before, body, stopped);
    if (fdatasync(file.descriptor()) != 0)
        return systemReason(errno);
    // Looked at again: the target may have changed while a large file was written.
    const Existing now = lookAt(target);
    if (now.failure)
        return now.failure;
    if (stopped && stopped())
        return systemReason(EINTR);
    if (existing == ExistingFile::Keep)
        return file.placeBesideNothing();
    // Its group, permissions and attributes were not taken over.
    if (changedMeanwhile(before, now))
        return QStringLiteral(
            QT_TRANSLATE_NOOP("ExportFile", "another file took its place while saving"));
    const int error = file.placeOverExisting();
    if (error != 0 && before.exists && keepsANewFileOut(error))
        return writeInPlace(target, before, body, stopped);
    if (error != 0)
        return systemReason(error);
    return std::nullopt;
}

// The reason the file could not be written; none when it was.
Reason whySaveFails(const QByteArray& path, QByteArrayView body, ExistingFile existing,
                    const StopRequest& stopped) {
    const FileSizeSignalIgnored fileSizeLimitReported;
    const Target target = resolveTarget(path);
    if (target.failure)
        return target.failure;
    if (target.descriptor >= 0)
        return writeToDescriptor(target.descriptor, body, stopped);
    // A link at the chosen name, even one to nothing, is something there, as before the request.
    struct stat chosen {};
    if (existing == ExistingFile::Keep && lstat(path.constData(), &chosen) == 0)
        return systemReason(EEXIST);
    const Existing before = lookAt(target);
    if (before.failure)
        return before.failure;
    if (before.exists && existing == ExistingFile::Keep)
        return systemReason(EEXIST);
    if (before.exists && before.status.st_nlink > 1)
        return writeInPlace(target, before, body, stopped);
    return replace(target, before, body, existing, stopped);
}

Outcome<Done> outcomeOf(const Reason& reason) {
    if (reason)
        return Failure::shown(shownReason(*reason), *reason);
    return Done{};
}

} // namespace

Outcome<Done> saveExportFile(const QByteArray& path, QByteArrayView body, ExistingFile existing,
                             const StopRequest& stopped) {
    return outcomeOf(whySaveFails(path, body, existing, stopped));
}

Outcome<Done> saveExportToDescriptor(int descriptor, QByteArrayView body) {
    const FileSizeSignalIgnored fileSizeLimitReported;
    return outcomeOf(writeToDescriptor(descriptor, body, {}));
}

int ownDescriptorNamed(const QByteArray& path) {
    return resolveTarget(path).descriptor;
}

#include "client/exportfile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The path is walked one name at a time through folder descriptors, so what was checked is what
// is written: a name swapped for a link meanwhile is met as a link, never followed unseen.

namespace {

// Links followed in one walk at most, as the kernel allows.
constexpr int kLinkLimit = 40;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    // The old descriptor goes to `other` and is closed with it.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now, for the error that close() alone can report.
    int closeChecked() { return close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why an existing entry of this kind is not replaced; empty for a regular file.
QString refusalFor(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a regular file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// The kernel's fs.protected_symlinks and fs.protected_regular rule, applied here to every link on
// the way and to the file to be replaced: in a sticky, world-writable folder, only what the user or
// the folder's owner placed there is trusted.
bool isTrustedIn(const struct stat& entry, const struct stat& folder) {
    const bool sharedSticky = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !sharedSticky || entry.st_uid == geteuid() || entry.st_uid == folder.st_uid;
}

// What the user is told when the rule above refuses an entry.
const QString kUntrustedLink =
    QStringLiteral("it is a symbolic link that another user placed in a shared folder, and such "
                   "links are not followed");
const QString kUntrustedFile =
    QStringLiteral("it is a file that another user placed in a shared folder, and such files are "
                   "not replaced");

// `refusal` when the rule above does not trust `entry` in `folder`, the system's reason when the
// folder cannot be looked at, empty when the entry may be used.
QString whyUntrusted(const struct stat& entry, int folder, const QString& refusal) {
    struct stat folderStatus {};
    if (fstat(folder, &folderStatus) != 0)
        return systemReason(errno);
    return isTrustedIn(entry, folderStatus) ? QString() : refusal;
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

QByteArray linkText(const FileDescriptor& link) {
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = readlinkat(link.get(), "", text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return {};
    text.truncate(length);
    return text;
}

// Where the file goes: its folder and its name there, which names no link.
struct Target {
    FileDescriptor folder;
    QByteArray name;
    QString failure;
};

Target failed(QString reason) {
    return {FileDescriptor(), {}, std::move(reason)};
}

// The names still to walk, and the folder they start from.
struct Walk {
    FileDescriptor folder;
    QList<QByteArray> names;
    int linksFollowed = 0;
};

// Goes on from `link` to what it points at; gives the reason when it must not be followed.
QString followLink(Walk& walk, const FileDescriptor& link, const struct stat& status) {
    if (QString refusal = whyUntrusted(status, walk.folder.get(), kUntrustedLink);
        !refusal.isEmpty())
        return refusal;
    if (++walk.linksFollowed > kLinkLimit)
        return systemReason(ELOOP);
    const QByteArray text = linkText(link);
    if (text.isEmpty())
        return systemReason(ENOENT);
    if (text.startsWith('/')) {
        walk.folder = openRootOrWorkingFolder(text);
        if (!walk.folder.isOpen())
            return systemReason(errno);
    }
    walk.names = namesOf(text) + walk.names;
    return {};
}

Target resolveTarget(const QByteArray& path) {
    Walk walk{openRootOrWorkingFolder(path), namesOf(path)};
    if (!walk.folder.isOpen())
        return failed(systemReason(errno));
    while (!walk.names.isEmpty()) {
        QByteArray name = walk.names.takeFirst();
        FileDescriptor entry(
            openat(walk.folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!entry.isOpen() && errno == ENOENT && walk.names.isEmpty())
            return {std::move(walk.folder), std::move(name), {}};
        if (!entry.isOpen() || fstat(entry.get(), &status) != 0)
            return failed(systemReason(errno));
        if (S_ISLNK(status.st_mode)) {
            if (QString refusal = followLink(walk, entry, status); !refusal.isEmpty())
                return failed(std::move(refusal));
        } else if (walk.names.isEmpty()) {
            return {std::move(walk.folder), std::move(name), {}}; // what it is, lookAt() judges
        } else if (!S_ISDIR(status.st_mode)) {
            return failed(systemReason(ENOTDIR));
        } else {
            walk.folder = std::move(entry);
        }
    }
    // Nothing named: the path, or the last link on the way, was only "/" or empty.
    return failed(refusalFor(S_IFDIR));
}

// What stands at the target now: nothing, or a regular file that the user may write.
struct Existing {
    bool exists = false;
    mode_t permissions = 0; // without set-id bits, which were given by an owner the new file lacks
    gid_t group = 0;
    QString failure;
};

Existing refused(QString reason) {
    return {true, 0, 0, std::move(reason)};
}

// Why the regular file at the target must not be replaced; empty when it may be.
QString whyKept(const Target& target, const struct stat& file) {
    if (QString refusal = whyUntrusted(file, target.folder.get(), kUntrustedFile);
        !refusal.isEmpty())
        return refusal;
    // A file the user may not write, say one made read-only, is kept as opening it would be.
    if (faccessat(target.folder.get(), target.name.constData(), W_OK,
                  AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return systemReason(errno);
    return {};
}

Existing lookAt(const Target& target) {
    struct stat status {};
    if (fstatat(target.folder.get(), target.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Existing{} : refused(systemReason(errno));
    if (S_ISLNK(status.st_mode))
        return refused(QStringLiteral("it became a symbolic link while saving"));
    if (QString refusal = refusalFor(status.st_mode); !refusal.isEmpty())
        return refused(std::move(refusal));
    if (QString refusal = whyKept(target, status); !refusal.isEmpty())
        return refused(std::move(refusal));
    return {true, status.st_mode & 0777, status.st_gid, {}};
}

// Hidden, beside the target, and short enough wherever the target's own name fits: the name's
// start, never cut inside a UTF-8 character.
QByteArray temporaryNameFor(const QByteArray& name) {
    qsizetype kept = std::min<qsizetype>(name.size(), 64);
    while (kept > 0 && kept < name.size() && (name[kept] & 0xC0) == 0x80)
        --kept;
    return "." + name.left(kept) + "." +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A new file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const Target& target, mode_t creationMode);
    ~TemporaryFile() {
        if (!m_name.isEmpty() && !m_renamed)
            unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const QString& error() const { return m_failure; }
    QString write(QByteArrayView bytes);
    QString finish(const Existing& replaced);
    QString renameTo(const Target& target);

private:
    int m_folder;
    QByteArray m_name; // empty until created
    FileDescriptor m_file;
    QString m_failure;
    bool m_renamed = false;
};

TemporaryFile::TemporaryFile(const Target& target, mode_t creationMode)
    : m_folder(target.folder.get()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = temporaryNameFor(target.name);
        m_file = FileDescriptor(openat(m_folder, candidate.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                       creationMode));
        if (m_file.isOpen()) {
            m_name = candidate;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    m_failure = systemReason(errno);
}

QString TemporaryFile::write(QByteArrayView bytes) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_file.get(), next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return systemReason(errno);
        next += written;
        left -= written;
    }
    return {};
}

// A replaced file's group keeps its share only if the new file can belong to that group.
mode_t permissionsFor(int file, const Existing& replaced) {
    if (fchown(file, uid_t(-1), replaced.group) == 0)
        return replaced.permissions;
    return replaced.permissions & ~mode_t(S_IRWXG);
}

// Takes over a replaced file's permissions and puts the bytes on the disk before the file takes
// the target's place, so a crash leaves the old file or the whole new one.
QString TemporaryFile::finish(const Existing& replaced) {
    if ((replaced.exists && fchmod(m_file.get(), permissionsFor(m_file.get(), replaced)) != 0) ||
        fdatasync(m_file.get()) != 0 || m_file.closeChecked() != 0)
        return systemReason(errno);
    return {};
}

QString TemporaryFile::renameTo(const Target& target) {
    if (renameat(m_folder, m_name.constData(), m_folder, target.name.constData()) != 0)
        return systemReason(errno);
    m_renamed = true;
    // The rename itself is on the disk once the folder is synced; the file is saved either way.
    if (const FileDescriptor synced(openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        synced.isOpen())
        fsync(synced.get());
    return {};
}

// The reason the file could not be written; nothing to say when it was.
QString whySaveFails(const QString& path, QByteArrayView body) {
    const Target target = resolveTarget(QFile::encodeName(path));
    if (!target.failure.isEmpty())
        return target.failure;
    const Existing before = lookAt(target);
    if (!before.failure.isEmpty())
        return before.failure;
    // Unreadable to others until it has the old file's permissions.
    TemporaryFile file(target, before.exists ? 0600 : 0666);
    if (!file.error().isEmpty())
        return file.error();
    if (QString failure = file.write(body); !failure.isEmpty())
        return failure;
    if (QString failure = file.write("\r\n"); !failure.isEmpty())
        return failure;
    if (QString failure = file.finish(before); !failure.isEmpty())
        return failure;
    // Looked at again: the target may have changed while a large file was written.
    if (const Existing now = lookAt(target); !now.failure.isEmpty())
        return now.failure;
    return file.renameTo(target);
}

} // namespace

Outcome<Done> saveExportFile(const QString& path, QByteArrayView body) {
    if (QString reason = whySaveFails(path, body); !reason.isEmpty())
        return Failure::shown(reason, reason);
    return Done{};
}

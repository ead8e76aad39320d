#include "client/replacementfile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries for a free hidden name before giving up.
constexpr int kNameAttempts = 100;

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kCannotPromiseNoReplace = QStringLiteral(QT_TRANSLATE_NOOP(
    "ExportFile", "its file system cannot add a file without the risk of replacing one of the "
                  "same name that appeared meanwhile"));

// Hidden, beside the target, and short enough wherever the target's own name fits: the name's
// start, never cut inside a UTF-8 character.
QByteArray hiddenNameFor(const QByteArray& name) {
    qsizetype kept = std::min<qsizetype>(name.size(), 64);
    while (kept > 0 && kept < name.size() && (name[kept] & 0xC0) == 0x80)
        --kept;
    return "." + name.left(kept) + "." +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

QByteArray procPathOf(int descriptor) {
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

// The errors of a file system that has no unnamed files.
bool lacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

ReplacementFile::ReplacementFile(int folder, const QByteArray& name, mode_t creationMode)
    : m_folder(folder)
    , m_target(name) {
    if (!makeUnnamed(creationMode))
        makeNamed(creationMode);
}

ReplacementFile::~ReplacementFile() {
    if (!m_name)
        return;
    const SignalsHeld held;
    unlinkat(m_folder, m_name->constData(), 0);
    m_removedOnSignal.reset();
}

// False when the file system has no unnamed files, so that a named one is made instead.
bool ReplacementFile::makeUnnamed(mode_t creationMode) {
    m_file = FileDescriptor(openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, creationMode));
    // It gets its name through /proc, which a chroot or sandbox may lack.
    if (m_file.isOpen() && access(procPathOf(m_file.get()).constData(), F_OK) != 0) {
        m_file = FileDescriptor();
        return false;
    }
    if (m_file.isOpen())
        return true;
    if (lacksUnnamedFiles(errno))
        return false;
    m_creationError = errno;
    return true;
}

void ReplacementFile::makeNamed(mode_t creationMode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = hiddenNameFor(m_target);
        const SignalsHeld held;
        m_file = FileDescriptor(openat(m_folder, candidate.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                       creationMode));
        if (m_file.isOpen()) {
            m_name = candidate;
            m_removedOnSignal.emplace(m_folder, candidate);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    m_creationError = errno;
}

std::optional<QString> ReplacementFile::placeBesideNothing() {
    if (!m_name) {
        if (linkat(AT_FDCWD, procPathOf(m_file.get()).constData(), m_folder, m_target.constData(),
                   AT_SYMLINK_FOLLOW) != 0)
            return systemReason(errno);
    } else if (renameat2(m_folder, m_name->constData(), m_folder, m_target.constData(),
                         RENAME_NOREPLACE) == 0) {
        const SignalsHeld held;
        m_name.reset();
        m_removedOnSignal.reset();
    } else if (errno != EINVAL) {
        return systemReason(errno);
    } else if (std::optional<QString> failure = linkNamedWithoutReplacing()) {
        return failure;
    }
    syncFolder();
    return std::nullopt;
}

// For a file system without RENAME_NOREPLACE: a hard link also refuses a name that is taken.
std::optional<QString> ReplacementFile::linkNamedWithoutReplacing() {
    if (linkat(m_folder, m_name->constData(), m_folder, m_target.constData(), 0) == 0)
        return std::nullopt; // the hidden name goes with this object
    if (errno == EEXIST)
        return systemReason(errno);
    return kCannotPromiseNoReplace;
}

int ReplacementFile::placeOverExisting() {
    if (!m_name) {
        if (const int error = nameTheUnnamed(); error != 0)
            return error;
    }
    if (renameat(m_folder, m_name->constData(), m_folder, m_target.constData()) != 0)
        return errno;
    {
        const SignalsHeld held;
        m_name.reset();
        m_removedOnSignal.reset();
    }
    syncFolder();
    return 0;
}

// A rename needs a name to move: the whole, synced file gets a hidden one just before.
int ReplacementFile::nameTheUnnamed() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = hiddenNameFor(m_target);
        const SignalsHeld held;
        if (linkat(AT_FDCWD, procPathOf(m_file.get()).constData(), m_folder, candidate.constData(),
                   AT_SYMLINK_FOLLOW) == 0) {
            m_name = candidate;
            m_removedOnSignal.emplace(m_folder, candidate);
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

// The new name is on the disk once the folder is synced; the file is saved either way.
void ReplacementFile::syncFolder() const {
    if (const FileDescriptor synced(openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        synced.isOpen())
        fsync(synced.get());
}

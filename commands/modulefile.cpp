/*
 * Vets the credential module's file before it may be loaded, and returns either the open
 * descriptor or a message that begins with the path. The file is opened without blocking, and
 * fstat on that descriptor must show a regular file. Both the file and its containing folder must
 * belong to the effective user or root, and neither may be writable by others. Every loadable ELF
 * segment must also lie inside the file's size. Returning the descriptor itself lets the caller
 * load the very file these checks saw.
 */
#include "commands/modulefile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Owned by the user or root, and not writable by others.
bool safeOwnerAndMode(const struct stat& status) {
    // Only the others-write bit is tested, so a group-writable file or folder passes.
    return (status.st_uid == geteuid() || status.st_uid == 0) && (status.st_mode & S_IWOTH) == 0;
}

// Every loaded segment lies within the file.
bool segmentsWithin(int fd, off_t size) {
    // The header must be read whole from offset 0, carry the ELF magic and use this build's
    // program header entry size, or the table below cannot be read as an array of ElfW(Phdr).
    ElfW(Ehdr) header{};
    if (pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    // With e_phnum 0 the vector is empty, pread asks for 0 bytes and returns 0, and the loop finds
    // nothing to refuse.
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const auto bytes = ssize_t(segments.size() * sizeof(ElfW(Phdr)));
    if (pread(fd, segments.data(), std::size_t(bytes), off_t(header.e_phoff)) != bytes)
        return false;
    for (const ElfW(Phdr) & segment : segments) {
        // Written as filesz > size - offset so the sum cannot wrap: with size 1000, offset 900 and
        // filesz 200, 200 > 100 refuses it.
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > std::uint64_t(size) ||
             segment.p_filesz > std::uint64_t(size) - segment.p_offset))
            return false;
    }
    return true;
}

QString refusal(const QByteArray& path, const QString& why) {
    return QString::fromLocal8Bit(path) + QStringLiteral(": ") + why;
}

} // namespace

std::variant<FileDescriptor, QString> openModuleFile(const QByteArray& path) {
    FileDescriptor file(open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.isOpen())
        return refusal(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    // fstat rather than stat, so the status describes the file actually open and not whatever the
    // name leads to now.
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return refusal(path, QCoreApplication::translate("CredentialModule", "not a regular file"));
    // The slash is kept: "/a/b/m.so" gives "/a/b/", the folder that is stat'ed.
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
    struct stat folderStatus {};
    if (!safeOwnerAndMode(status) || stat(folder.constData(), &folderStatus) != 0 ||
        !safeOwnerAndMode(folderStatus))
        return refusal(
            path, QCoreApplication::translate("CredentialModule",
                                              "it or its folder may be changed by another user"));
    if (!segmentsWithin(file.get(), status.st_size))
        return refusal(path,
                       QCoreApplication::translate("CredentialModule", "damaged or cut short"));
    return file;
}

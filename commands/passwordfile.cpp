/*
 * Opens the --password-file path in two steps so that a file swapped in between is caught. First
 * the name is stat'ed and checked, and only then opened without blocking. The descriptor is then
 * fstat'ed and must be the same device and inode, and it must pass the same checks again. Each
 * failure returns a PasswordFile with a default FileDescriptor and a translated reason; success
 * returns the descriptor with an empty refusal.
 */
#include "commands/passwordfile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString shownName(const QByteArray& path) {
    return QString::fromLocal8Bit(path);
}

PasswordFile refused(const QString& why) {
    return {FileDescriptor(), why};
}

// errno arrives as a value captured at the call, before translate and arg could change it.
PasswordFile failed(const QByteArray& path, int error) {
    return refused(QCoreApplication::translate("PasswordFile",
                                               "The password file \"%1\" could not be read: %2.")
                       .arg(shownName(path), QString::fromLocal8Bit(std::strerror(error))));
}

// Why a file with this status is not taken; empty when it is.
QString unfitness(const struct stat& status, const QByteArray& path) {
    // The checks run in order (type, owner, mode) and the first one that fails gives the message.
    if (!S_ISREG(status.st_mode))
        return QCoreApplication::translate("PasswordFile",
                                           "The password file \"%1\" is not a regular file.")
            .arg(shownName(path));
    // Unlike the module file, root ownership is not accepted here: only the effective user.
    if (status.st_uid != geteuid())
        return QCoreApplication::translate("PasswordFile",
                                           "The password file \"%1\" belongs to another user.")
            .arg(shownName(path));
    // Any group or other bit refuses, read and execute included; st_mode 0100644 shows as "0644".
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QCoreApplication::translate(
                   "PasswordFile",
                   "The password file \"%1\" is open to other users (mode %2); chmod 600 "
                   "makes it yours alone.")
            .arg(shownName(path),
                 QStringLiteral("%1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')));
    return {};
}

} // namespace

PasswordFile openPasswordFile(const QByteArray& path) {
    struct stat named {};
    // stat follows symbolic links, so a link to a fitting file is taken.
    if (stat(path.constData(), &named) != 0)
        return failed(path, errno);
    if (const QString why = unfitness(named, path); !why.isEmpty())
        return refused(why);
    // Non-blocking, should a FIFO have taken the file's place since.
    FileDescriptor file(open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    // errno comes from whichever of open or fstat failed.
    if (!file.isOpen() || fstat(file.get(), &opened) != 0)
        return failed(path, errno);
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return refused(
            QCoreApplication::translate(
                "PasswordFile", "The password file \"%1\" was replaced while it was opened.")
                .arg(shownName(path)));
    // Checked again on the opened inode, since its owner or mode may have changed after the first
    // stat.
    if (const QString why = unfitness(opened, path); !why.isEmpty())
        return refused(why);
    return {std::move(file), {}};
}

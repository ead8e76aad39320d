#include "commands/passwordfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString named(const QByteArray& path) {
    return QStringLiteral("The password file \"%1\"").arg(QString::fromLocal8Bit(path));
}

PasswordFile refused(const QByteArray& path, const QString& why) {
    return {FileDescriptor(), named(path) + why};
}

PasswordFile failed(const QByteArray& path, int error) {
    return refused(path, QStringLiteral(" could not be read: %1.")
                             .arg(QString::fromLocal8Bit(std::strerror(error))));
}

// Why a file with this status is not taken; empty when it is.
QString unfitness(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return QStringLiteral(" is not a regular file.");
    if (status.st_uid != geteuid())
        return QStringLiteral(" belongs to another user.");
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral(" is open to other users (mode %1); chmod 600 makes it yours alone.")
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

PasswordFile openPasswordFile(const QByteArray& path) {
    struct stat named {};
    if (stat(path.constData(), &named) != 0)
        return failed(path, errno);
    if (const QString why = unfitness(named); !why.isEmpty())
        return refused(path, why);
    // Non-blocking, should a FIFO have taken the file's place since.
    FileDescriptor file(open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.isOpen() || fstat(file.get(), &opened) != 0)
        return failed(path, errno);
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return refused(path, QStringLiteral(" was replaced while it was opened."));
    if (const QString why = unfitness(opened); !why.isEmpty())
        return refused(path, why);
    return {std::move(file), {}};
}

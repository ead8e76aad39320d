#include "client/executablefolder.h"

#include <climits>
#include <sys/auxv.h>
#include <unistd.h>

std::optional<QByteArray> executableFolder() {
    // Started as "ld.so PROGRAM", the kernel names the dynamic loader, which then has no loader of
    // its own: its folder is not ours.
    if (getauxval(AT_BASE) == 0)
        return std::nullopt;
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return std::nullopt;
    path.truncate(length);
    return path.left(path.lastIndexOf('/') + 1);
}

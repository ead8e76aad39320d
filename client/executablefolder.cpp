#include "client/executablefolder.h"

#include <climits>
#include <unistd.h>

std::optional<QByteArray> executableFolder() {
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return std::nullopt;
    path.truncate(length);
    return path.left(path.lastIndexOf('/') + 1);
}

#include "client/executablefolder.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <sys/auxv.h>

std::optional<QByteArray> executableFolder() {
    // Started as "ld.so PROGRAM", the kernel names the dynamic loader, which then has no loader of
    // its own: its folder is not ours.
    if (getauxval(AT_BASE) == 0)
        return std::nullopt;
    std::array<char, PATH_MAX> path{};
    if (realpath("/proc/self/exe", path.data()) == nullptr)
        return std::nullopt;
    const QByteArray resolved(path.data());
    return resolved.left(resolved.lastIndexOf('/') + 1);
}

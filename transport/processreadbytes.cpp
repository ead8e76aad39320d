#include "transport/processreadbytes.h"

#ifdef Q_OS_LINUX
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

qint64 bytesReadByProcess() {
#ifdef Q_OS_LINUX
    // The first line of /proc/self/io is "rchar: N", summed over all threads.
    const int file = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[64] = {};
    const ssize_t size = read(file, text, sizeof text - 1);
    close(file);
    if (size <= 0 || std::strncmp(text, "rchar: ", 7) != 0)
        return -1;
    return std::strtoll(text + 7, nullptr, 10);
#else
    return -1;
#endif
}

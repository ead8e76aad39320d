/*
 * Implements the standard stream setup and the output writes declared in the header, keeping the
 * SIGPIPE action found at start in one file-level variable.
 */
#include "app/standardstreams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct sigaction brokenPipeActionAtStart {};

} // namespace

void holdClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only a descriptor that fcntl() reports closed (EBADF) is replaced.
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Takes the lowest free number, which is this one: the lower ones are open by now.
        open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
    // Saves the action before anything later changes it; restoreBrokenPipeAction() puts it back.
    sigaction(SIGPIPE, nullptr, &brokenPipeActionAtStart);
}

void restoreBrokenPipeAction() {
    sigaction(SIGPIPE, &brokenPipeActionAtStart, nullptr);
}

int writeToStandardOutput(QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stdout) !=
        std::size_t(bytes.size()))
        return errno;
    return 0;
}

int flushStandardOutput() {
    return std::fflush(stdout) == 0 ? 0 : errno;
}

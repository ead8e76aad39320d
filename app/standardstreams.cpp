#include "app/standardstreams.h"

#include "app/interruption.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool brokenPipeEndsTheProcess = true;

} // namespace

void holdClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Takes the lowest free number, which is this one: the lower ones are open by now.
        open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
    struct sigaction pipeAction {};
    brokenPipeEndsTheProcess =
        sigaction(SIGPIPE, nullptr, &pipeAction) != 0 || pipeAction.sa_handler == SIG_DFL;
}

namespace {

int outputFailure() {
    const int error = errno;
    if (error == EPIPE && brokenPipeEndsTheProcess)
        endBySignal(SIGPIPE);
    return error;
}

} // namespace

int writeToStandardOutput(QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stdout) !=
        std::size_t(bytes.size()))
        return outputFailure();
    return 0;
}

int flushStandardOutput() {
    return std::fflush(stdout) == 0 ? 0 : outputFailure();
}

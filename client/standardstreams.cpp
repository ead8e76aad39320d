#include "client/standardstreams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct sigaction brokenPipeActionAtStart {};

} // namespace

void holdClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Takes the lowest free number, which is this one: the lower ones are open by now.
        open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
    sigaction(SIGPIPE, nullptr, &brokenPipeActionAtStart);
}

void restoreBrokenPipeAction() {
    sigaction(SIGPIPE, &brokenPipeActionAtStart, nullptr);
}

int writeToStandardOutput(QByteArrayView bytes, const std::function<bool()>& stopped) {
    while (!bytes.isEmpty()) {
        // A signal cuts a write blocked on a stalled pipe short, with or without EINTR.
        if (stopped())
            return EINTR;
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), std::size_t(bytes.size()));
        // A pipe that its owner made non-blocking: wait for room, never change its flags.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{STDOUT_FILENO, POLLOUT, 0};
            poll(&room, 1, -1);
            continue;
        }
        if (written < 0 && errno != EINTR)
            return errno;
        bytes = bytes.sliced(std::max<ssize_t>(written, 0));
    }
    return 0;
}

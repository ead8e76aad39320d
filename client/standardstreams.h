#pragma once

#include <QByteArrayView>

#include <functional>

// Called first thing in main(). A standard descriptor (0-2) that the program was started without
// is held on /dev/null, opened the other way round (standard input for writing, the outputs for
// reading), so that nothing opened later (Qt's own eventfd, say) takes its number, and reading or
// writing it still fails as on a closed one. Also notes SIGPIPE's action.
void holdClosedStandardDescriptors();

// Gives SIGPIPE back the action it had at start, which the network code sets aside: output into a
// pipe whose reader has gone then ends the process by SIGPIPE (status 141), as it ends GNU tools,
// and is a "Broken pipe" error only where the caller ignored SIGPIPE itself.
void restoreBrokenPipeAction();

// Writes all of `bytes` to the standard output, unbuffered; returns 0, or the errno of the failure
// (EINTR once `stopped` answers true).
int writeToStandardOutput(QByteArrayView bytes, const std::function<bool()>& stopped);

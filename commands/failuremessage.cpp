#include "commands/failuremessage.h"

#include "commands/terminaltext.h"

#include <QByteArray>

#include <cstdio>

void printFailure(QByteArrayView text) {
    // The text may quote the service or the command line, which a script may have taken from the
    // service: it never drives the terminal.
    const QByteArray line = QByteArray(kProgramName) + ": " + escapedForTerminal(text) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

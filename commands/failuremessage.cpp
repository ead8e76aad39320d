#include "commands/failuremessage.h"

#include <QByteArray>

#include <cstdio>

void printFailure(QByteArrayView text) {
    const QByteArray line = QByteArray(kProgramName) + ": " + text.toByteArray() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

#pragma once

#include <QByteArrayView>

// Called first thing in main(). A standard descriptor (0-2) that the program was started without
// is held on /dev/null, opened the other way round (standard input for writing, the outputs for
// reading), so that nothing opened later (Qt's own eventfd, say) takes its number, and reading or
// writing it still fails as on a closed one. Also notes whether SIGPIPE had its default action.
void holdClosedStandardDescriptors();

// Write to the standard output, through its buffer, and flush it; each returns 0, or the errno of
// the failure. When the reader of the pipe has gone and SIGPIPE had its default action at start,
// the process ends by SIGPIPE (status 141), as GNU tools do, whoever has set it aside since.
int writeToStandardOutput(QByteArrayView bytes);
int flushStandardOutput();

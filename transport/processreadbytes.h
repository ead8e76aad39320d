#pragma once

#include <QtGlobal>

// The bytes this process has read so far through read(), from any file or socket, or -1 where the
// system does not tell. Qt's network threads read the connections with read(), so across a request
// this counts what the service sent, whatever Qt made of it: a head or a chunk-size line that never
// ends is in here, although no byte of it reaches the reply.
qint64 bytesReadByProcess();

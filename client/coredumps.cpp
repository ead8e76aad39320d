#include "client/coredumps.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

void refuseCoreDumps() {
#ifdef Q_OS_LINUX
    // The limit stops a core file; not being dumpable also stops a core-dump helper that the
    // system pipes to, and other processes of the user from reading this one's memory.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

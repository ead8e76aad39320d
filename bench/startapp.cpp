// bench-start-app: the program's start, as main.cpp makes it, ending at the window's first idle
// moment after it was painted. Compared with bench-start-bare by bench/run.sh.
#include "bench/firstpaint.h"
#include "bench/privatesession.h"
#include "client/coredumps.h"
#include "client/identity.h"
#include "client/settingslog.h"
#include "window/openwindow.h"

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-start-app"))
        return 1;
    refuseCoreDumps();
    setApplicationIdentity();
    logSettingsStore();
    return openWindow(argc, argv, quitAfterFirstPaint);
}

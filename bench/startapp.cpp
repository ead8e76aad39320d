// bench-start-app: the program's start, as main.cpp makes it, ending at the window's first idle
// moment after it was painted. Compared with bench-start-bare by bench/run.sh.
#include "app/coredumps.h"
#include "app/identity.h"
#include "app/openwindow.h"
#include "app/settingslog.h"
#include "bench/firstpaint.h"
#include "bench/privatesession.h"

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-start-app"))
        return 1;
    refuseCoreDumps();
    setApplicationIdentity();
    logSettingsStore();
    return openWindow(argc, argv, quitAfterFirstPaint);
}

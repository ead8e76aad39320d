// bench-start-app: the program's start, as main.cpp makes it, ending at the window's first idle
// moment after it was painted. Compared with bench-start-bare by bench/run.sh.
#include "bench/firstpaint.h"
#include "bench/privatesession.h"
#include "client/processstart.h"
#include "settings/settingslog.h"
#include "window/openwindow.h"

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-start-app"))
        return 1;
    startProcess();
    logSettingsStore();
    return openWindow(argc, argv, quitAfterFirstPaint);
}

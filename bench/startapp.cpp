// bench-start-app: the program's start, as main.cpp makes it, ending at the window's first idle
// moment after it was painted. Compared with bench-start-bare by bench/run.sh.
#include "app/coredumps.h"
#include "app/form1.h"
#include "app/identity.h"
#include "app/settingslog.h"
#include "app/userprompts.h"
#include "bench/firstpaint.h"
#include "bench/privatesession.h"
#include "settings/credentialjobs.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-start-app"))
        return 1;
    refuseCoreDumps();
    setApplicationIdentity();
    logSettingsStore();
    QApplication application(argc, argv);
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    quitAfterFirstPaint(window);
    window.show();
    return application.exec();
}

#include "app/commandline.h"
#include "app/coredumps.h"
#include "app/form1.h"
#include "app/identity.h"
#include "app/settingslog.h"
#include "app/userprompts.h"
#include "settings/credentialjobs.h"

#include <QApplication>

int main(int argc, char** argv) {
    refuseCoreDumps();
    setApplicationIdentity();
    const CommandLine commandLine(argc, argv);
    if (commandLine.request() != CommandLine::Request::OpenWindow)
        return commandLine.answer();

    logSettingsStore();
    QApplication application(argc, argv);
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    window.show();
    return application.exec();
}

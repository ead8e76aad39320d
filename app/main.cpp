#include "app/commandline.h"
#include "app/coredumps.h"
#include "app/form1.h"
#include "app/identity.h"
#include "app/interruption.h"
#include "app/scriptedcommands.h"
#include "app/settingslog.h"
#include "app/userprompts.h"
#include "settings/credentialjobs.h"

#include <QApplication>

namespace {

// No QApplication and so no display: the commands run from scripts and cron.
int runWithoutWindow(int argc, char** argv, const CommandLine& commandLine) {
    std::optional<int> status;
    int signal = 0;
    {
        const QCoreApplication application(argc, argv);
        const Interruption interruption;
        status = runScriptedCommand(commandLine, kServiceBase, interruption);
        signal = interruption.signal();
    }
    if (!status)
        endBySignal(signal);
    return *status;
}

} // namespace

int main(int argc, char** argv) {
    refuseCoreDumps();
    setApplicationIdentity();
    const CommandLine commandLine(argc, argv);
    switch (commandLine.request()) {
    case CommandLine::Request::OpenWindow:
        break;
    case CommandLine::Request::List:
    case CommandLine::Request::Export:
        logSettingsStore();
        return runWithoutWindow(argc, argv, commandLine);
    default:
        return commandLine.answer();
    }

    logSettingsStore();
    QApplication application(argc, argv);
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    window.show();
    return application.exec();
}

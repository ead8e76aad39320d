#include "client/coredumps.h"
#include "client/identity.h"
#include "client/servicebase.h"
#include "client/settingslog.h"
#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/scriptedcommands.h"
#include "window/openwindow.h"

#include <QCoreApplication>

namespace {

// No QApplication and so no display: the commands run from scripts and cron.
int runWithoutWindow(int argc, char** argv, const CommandLine& commandLine) {
    int status = 0;
    int signal = 0;
    {
        const QCoreApplication application(argc, argv);
        const Interruption interruption;
        status = runScriptedCommand(commandLine, kServiceBase, interruption);
        signal = interruption.signal();
    }
    if (signal != 0)
        endBySignal(signal);
    return status;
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
    return openWindow(argc, argv);
}

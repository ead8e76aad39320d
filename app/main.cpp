#include "app/commandline.h"
#include "app/coredumps.h"
#include "app/identity.h"
#include "app/interruption.h"
#include "app/openwindow.h"
#include "app/scriptedcommands.h"
#include "app/servicebase.h"
#include "app/settingslog.h"
#include "app/standardstreams.h"

#include <QCoreApplication>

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
    holdClosedStandardDescriptors();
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

// The commands' executable, which the front program veltrano-helper runs in its place for list and
// export. It links no GUI library: no QApplication and so no display, for scripts and cron.
#include "client/processstart.h"
#include "client/servicebase.h"
#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/scriptedcommands.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

// Log lines only when asked for: the failure itself is printed once, as the command's message.
// QT_LOGGING_RULES, when set, decides instead.
void chooseLogLines(bool verbose) {
    if (verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("veltrano.*.info=true"));
    else if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

int runCommand(int argc, char** argv, const CommandLine& commandLine) {
    chooseLogLines(commandLine.command().verbose);
    int status = 0;
    int signal = 0;
    {
        const QCoreApplication application(argc, argv);
        const ProgramLanguage language;
        Interruption interruption;
        status = runScriptedCommand(commandLine, kServiceBase, interruption);
        // A deadline is a failure of its own, not an interrupt.
        signal = interruption.deadlinePassed() ? 0 : interruption.signal();
    }
    if (signal != 0)
        endBySignal(signal);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    startProcess();
    const CommandLine commandLine(argc, argv);
    switch (commandLine.request()) {
    case CommandLine::Request::List:
    case CommandLine::Request::Export:
        return runCommand(argc, argv, commandLine);
    default:
        // Started by itself with another line: answered as the front program answers it.
        return commandLine.answer();
    }
}

// veltrano-helper, the program users run: answers --help, --version and a line it cannot use with
// Qt Core alone, and otherwise runs the window's or the commands' executable from its private
// folder in its place (the same process, signals and exit status), so that a command never loads
// the window's libraries.
#include "client/executablefolder.h"
#include "client/processstart.h"
#include "commands/commandline.h"
#include "commands/failuremessage.h"
#include "translations/language.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// What a shell returns for a command it cannot run.
constexpr int kCannotRunStatus = 127;

// Replaces this process with the face, found relative to this executable, as installed and in
// the build tree alike; returns only when it cannot.
int runFace(const char* face, char** argv) {
    const std::optional<QByteArray> folder = executableFolder();
    const QByteArray path = folder.value_or(QByteArray()) + VELTRANO_FACES_FROM_FRONT "/" + face;
    if (folder)
        execv(path.constData(), argv);
    // Without its folder, the face is not found.
    const int error = folder ? errno : ENOENT;
    const TranslatedApplication inLanguage(argv);
    printFailure(QCoreApplication::translate("Front", "%1 could not be run: %2")
                     .toUtf8()
                     .replace("%2", std::strerror(error))
                     .replace("%1", path));
    return kCannotRunStatus;
}

} // namespace

int main(int argc, char** argv) {
    startProcess();
    const CommandLine commandLine(argc, argv);
    switch (commandLine.request()) {
    case CommandLine::Request::OpenWindow:
        return runFace(VELTRANO_WINDOW_FACE, argv);
    case CommandLine::Request::List:
    case CommandLine::Request::Export:
        return runFace(VELTRANO_COMMANDS_FACE, argv);
    default:
        return commandLine.answer();
    }
}

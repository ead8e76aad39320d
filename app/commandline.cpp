/*
 * Reads the command line once, before any application object exists, and answers what it can
 * without a window. The constructor registers -h/--help and -v/--version, decodes argv, keeps the
 * program's file name for messages and classifies the whole line into m_request through read().
 * answer() then prints from that stored request; m_error is filled only on the way to Refuse.
 */
#include "app/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// What command-line programs conventionally return for a line they cannot use.
constexpr int kUsageStatus = 2;

// Keeps argv[0] in the list, because the parser takes the first entry as the program's name and
// skips it.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

CommandLine::CommandLine(int argc, char** argv)
    : m_help({QStringLiteral("h"), QStringLiteral("help")},
             QStringLiteral("Shows this help and exits."))
    , m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Shows the version and exits.")) {
    m_parser.setApplicationDescription(
        QStringLiteral("Saves who read or clicked your Veltrano mailings to a text file.\n"
                       "Without options it opens the window."));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    const QStringList arguments = argumentsOf(argc, argv);
    // With argc 0 the fallback name is used; fileName() drops the folder, so
    // "/usr/bin/veltrano-helper" becomes "veltrano-helper".
    m_programName = QFileInfo(arguments.value(0, QStringLiteral("veltrano-helper"))).fileName();
    // Runs after both options are added, so the parser knows them when it reads the line.
    m_request = read(arguments);
}

// The order sets precedence: a line the parser rejects is refused first, then help wins over
// version, so "-h -v" gives ShowHelp. A stray word gives Refuse: "foo" becomes "Unknown command
// 'foo'.".
CommandLine::Request CommandLine::read(const QStringList& arguments) {
    // parse(), not process(): process() needs an application object and exits with status 1.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return Request::Refuse;
    }
    if (m_parser.isSet(m_help))
        return Request::ShowHelp;
    if (m_parser.isSet(m_version))
        return Request::ShowVersion;
    // Only the first positional argument is named in the message.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error =
            QStringLiteral("Unknown command '%1'.").arg(m_parser.positionalArguments().first());
        return Request::Refuse;
    }
    return Request::OpenWindow;
}

QString CommandLine::usage() const {
    // Without an application object Qt cannot know the program's name and writes a placeholder.
    return m_parser.helpText().replace(QStringLiteral("<executable_name>"), m_programName);
}

// OpenWindow prints nothing and returns 0, leaving the window to the caller.
int CommandLine::answer() const {
    switch (m_request) {
    case Request::ShowHelp:
        print(stdout, usage());
        return 0;
    case Request::ShowVersion:
        print(stdout, QCoreApplication::applicationName() + ' ' +
                          QCoreApplication::applicationVersion() + '\n');
        return 0;
    case Request::Refuse:
        // For example "veltrano-helper: Unknown command 'foo'." is followed by a blank line and
        // the usage, all on standard error.
        print(stderr,
              m_programName + QStringLiteral(": ") + m_error + QStringLiteral("\n\n") + usage());
        return kUsageStatus;
    case Request::OpenWindow:
        break;
    }
    return 0;
}

#pragma once

#include "service/protocol.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What the list and export commands were asked to do.
struct ScriptedCommand {
    std::optional<QString> user;
    bool passwordFromStandardInput = false;
    // The file named by --password-file, as given.
    std::optional<QByteArray> passwordFile;
    // -v: each request and the log's warnings on the standard error; -q: no count, no progress.
    bool verbose = false;
    bool quiet = false;
    // --max-time: how long the service may take, from the first request to the saved file, and
    // the seconds as given, to tell them back.
    std::optional<std::chrono::milliseconds> maxTime;
    double maxTimeSeconds = 0;
    // For list: one JSON array instead of the lines.
    bool json = false;
    // For export: the code and the file as given (the bytes of the command line, which need not be
    // UTF-8, as list prints a code), the list, and whether the file may be replaced.
    QByteArray mailingCode;
    VeltranoService::RecipientList list = VeltranoService::RecipientList::WhoRead;
    QByteArray output;
    bool force = false;
};

// The program's command line. It is read before any application object exists, so --help,
// --version and a wrong line are answered without a window and without a display, and the list and
// export commands run without one.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Request { OpenWindow, ShowHelp, ShowVersion, Refuse, List, Export };

    CommandLine(int argc, char** argv);

    Request request() const { return m_request; }
    // The name the program was run by, for its usage.
    const QString& programName() const { return m_programName; }
    // For List and Export.
    const ScriptedCommand& command() const { return m_command; }
    // Answers ShowHelp and ShowVersion on standard output with status 0 (1, saying why on the
    // standard error, when the output does not take it), and Refuse with the reason and where to
    // find the usage on standard error with status 2. Uses the application name and version that
    // setApplicationIdentity() sets. The help and a refusal are in the user's language; called
    // before any application object exists.
    int answer() const;
    // Refuses a line found unusable only later, such as a password input that cannot be read.
    int refuse(const QString& reason) const;

private:
    int answerAsRead() const;
    Request read(const QStringList& arguments);
    Request readCommand(const QString& name);
    bool readPasswordFile();
    Request readList();
    Request readExport();
    bool readMaxTime();
    // The value of an option given at most once; nothing when missing or given twice.
    std::optional<QString> singleValue(const QCommandLineOption& option);
    // `refusal` names the first of `options` given as %1.
    bool refusesOptions(const QList<const QCommandLineOption*>& options, const QString& refusal);
    // The options of the export command, in the order of the help.
    QList<const QCommandLineOption*> exportOptions() const;
    QString usage() const;
    int printAnswer(const QString& text) const;

    QCommandLineParser m_parser;
    const QCommandLineOption m_help;
    const QCommandLineOption m_version;
    const QCommandLineOption m_user;
    const QCommandLineOption m_passwordStdin;
    const QCommandLineOption m_passwordFile;
    const QCommandLineOption m_verbose;
    const QCommandLineOption m_quiet;
    const QCommandLineOption m_maxTime;
    const QCommandLineOption m_json;
    const QCommandLineOption m_mailing;
    // One for each kind of export, in the table's order.
    const QList<QCommandLineOption> m_kinds;
    const QCommandLineOption m_output;
    const QCommandLineOption m_force;
    int m_argc;
    char** m_argv;
    QString m_programName;
    QString m_error;
    ScriptedCommand m_command;
    Request m_request;
};

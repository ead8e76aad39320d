#pragma once

#include "service/protocol.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

// What the list and export commands were asked to do.
struct ScriptedCommand {
    std::optional<QString> user;
    bool passwordFromStandardInput = false;
    // The file named by --password-file, as given.
    std::optional<QByteArray> passwordFile;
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
public:
    enum class Request { OpenWindow, ShowHelp, ShowVersion, Refuse, List, Export };

    CommandLine(int argc, char** argv);

    Request request() const { return m_request; }
    // The name the program was run by, for its messages.
    const QString& programName() const { return m_programName; }
    // For List and Export.
    const ScriptedCommand& command() const { return m_command; }
    // Answers ShowHelp and ShowVersion on standard output with status 0, and Refuse with the
    // reason and the usage on standard error with status 2. Uses the application name and
    // version that setApplicationIdentity() sets.
    int answer() const;
    // Refuses a line found unusable only later, such as a password input that cannot be read.
    int refuse(const QString& reason) const;

private:
    Request read(const QStringList& arguments);
    Request readCommand(const QString& name);
    bool readPasswordFile();
    Request readList();
    Request readExport();
    // The value of an option given at most once; nothing when missing or given twice.
    std::optional<QString> singleValue(const QCommandLineOption& option);
    bool refusesOptions(const QList<const QCommandLineOption*>& options, const QString& where);
    // The options of the export command, in the order of the help.
    QList<const QCommandLineOption*> exportOptions() const;
    QString usage() const;

    QCommandLineParser m_parser;
    const QCommandLineOption m_help;
    const QCommandLineOption m_version;
    const QCommandLineOption m_user;
    const QCommandLineOption m_passwordStdin;
    const QCommandLineOption m_passwordFile;
    const QCommandLineOption m_mailing;
    // One for each kind of export, in the table's order.
    const QList<QCommandLineOption> m_kinds;
    const QCommandLineOption m_output;
    const QCommandLineOption m_force;
    QString m_programName;
    QString m_error;
    ScriptedCommand m_command;
    Request m_request;
};

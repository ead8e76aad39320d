#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The program's command line. It is read before any application object exists, so --help,
// --version and a wrong line are answered without a window and without a display.
class CommandLine {
public:
    enum class Request { OpenWindow, ShowHelp, ShowVersion, Refuse };

    CommandLine(int argc, char** argv);

    Request request() const { return m_request; }
    // Answers ShowHelp and ShowVersion on standard output with status 0, and Refuse with the
    // reason and the usage on standard error with status 2. Uses the application name and
    // version that setApplicationIdentity() sets.
    int answer() const;

private:
    Request read(const QStringList& arguments);
    QString usage() const;

    QCommandLineParser m_parser;
    const QCommandLineOption m_help;
    const QCommandLineOption m_version;
    QString m_programName;
    QString m_error;
    Request m_request;
};

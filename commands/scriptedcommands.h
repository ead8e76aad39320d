#pragma once

#include <QByteArray>

class CommandLine;
class Interruption;

// Runs the list or export command of the command line: the window's sign-in and Download without a
// window, against the service at `serviceBaseAddress` (ends with "/api/"). Needs the application
// object and the interruption watch, which also keeps the --max-time deadline. Returns the exit
// status: 0 done; 1 a failure of the service (the window's message), of the file (the reason) or
// the deadline, on the standard error; 2 an unusable line or password input. When Ctrl+C or
// SIGTERM ended the command, it wrote nothing and its status does not count: the caller ends the
// process by the signal (endBySignal()).
int runScriptedCommand(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
                       Interruption& interruption);

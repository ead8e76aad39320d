#pragma once

#include <QByteArrayView>

// The name every message of the program starts with, whatever name it was run by.
inline constexpr char kProgramName[] = "veltrano-helper";

// Prints a failure on the standard error, once and in one write: "veltrano-helper: ", the text
// with its own line breaks and escaped as escapedForTerminal() does, and a line end.
void printFailure(QByteArrayView text);

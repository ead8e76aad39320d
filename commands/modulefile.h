#pragma once

#include "client/filedescriptor.h"

#include <QByteArray>
#include <QString>

#include <variant>

// The credential module's file, opened for loading through /proc/self/fd, or why it is not
// loaded: code that runs in the command must be a regular file that only its user or root can
// change, in a folder that others cannot write to, and whole, since the loader maps a segment that
// lies past a cut file's end and the command dies at its first touch. Opening never waits, as it
// would on a FIFO.
std::variant<FileDescriptor, QString> openModuleFile(const QByteArray& path);

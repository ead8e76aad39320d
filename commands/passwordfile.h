#pragma once

#include "client/filedescriptor.h"

#include <QByteArray>
#include <QString>

// The file of --password-file, open for reading, or why it is refused. Only a regular file that the
// user owns and that nobody else may read or change is taken, as ssh takes a private key; a FIFO, a
// device or a folder is refused before it is opened, so it can neither hold the command nor be
// read without end.
struct PasswordFile {
    FileDescriptor descriptor;
    QString refusal;
};

PasswordFile openPasswordFile(const QByteArray& path);

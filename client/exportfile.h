#pragma once

#include "client/outcome.h"

#include <QByteArrayView>
#include <QString>

// Writes the recipients file: the body followed by one CR LF, bytes exactly as given. An existing
// file is replaced only by a complete, synced new one, so a failed write never costs the user the
// old file. Only a regular file is replaced: a folder, pipe, device or socket is refused, and so is
// a symbolic link that the kernel's protected-symlink rule would not follow (one placed by another
// user in a sticky, world-writable folder such as /tmp), a file that another user placed there, and
// a file the user may not write, whatever the kernel's rules are set to here.
// A failure gives the reason the file could not be written, the system's own wherever it gave one.
Outcome<Done> saveExportFile(const QString& path, QByteArrayView body);

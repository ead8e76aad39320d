#pragma once

#include "client/outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Whether a file found at the chosen name may be replaced: only when the user said so (--force,
// or the save dialog's question), and never one that appeared after they were asked.
enum class ExistingFile { Keep, Replace };

// Writes the recipients file: the body followed by one CR LF, bytes exactly as given, to `path`,
// the user's own bytes. An existing file is replaced only by a complete, synced new one that keeps
// its group, permissions, ACL and extended attributes, so a failed write never costs the user the
// old file; where a new file would lose what the old one is (its other hard links, its place in a
// folder the user cannot write, an attribute the new file cannot take) it is written in place,
// durably. Without ExistingFile::Replace, a file found there, even one that appeared a moment ago,
// is kept. Only a regular file is replaced: a folder, pipe, device or socket is refused, and so is
// a symbolic link that the kernel's protected-symlink rule would not follow (one placed by another
// user in a sticky, world-writable folder such as /tmp), a file that another user placed there,
// and a file the user may not write, whatever the kernel's rules are set to here.
// A path that names one of the descriptors the program was given (/dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N, or a link to one) is written into that descriptor instead, whatever
// it leads to, as saveExportToDescriptor() does; one that the program opened for itself is "Bad
// file descriptor".
// A failure gives the reason the file could not be written, the system's own wherever it gave one.
// A write beyond the file size limit is "File too large", not the end
// of the program.
// `stopped` is asked just before the file or descriptor is touched for good; when it answers
// true, nothing is changed and the reason is "Interrupted system call".
using StopRequest = std::function<bool()>;
Outcome<Done> saveExportFile(const QByteArray& path, QByteArrayView body, ExistingFile existing,
                             const StopRequest& stopped = {});

// Writes the body and its CR LF into the program's own open descriptor, as a shell redirection
// would: at its position, never reopened, replaced or synced.
Outcome<Done> saveExportToDescriptor(int descriptor, QByteArrayView body);

// The program's own open descriptor that `path` names, -1 when it names none.
int ownDescriptorNamed(const QByteArray& path);

#pragma once

#include "client/exportfile.h"
#include "client/outcome.h"

#include <QByteArray>
#include <QString>

// Saves the recipients of an export text to the file at `path`, the user's bytes, as
// saveExportFile() writes it; gives the count to report. A failure names the file and the reason.
Outcome<qint64> saveRecipients(const QByteArray& path, const QByteArray& exportText,
                               ExistingFile existing, const StopRequest& stopped = {});

// What the user is told once the file is saved.
QString savedRecipientsText(qint64 count);

#pragma once

#include "client/outcome.h"

#include <QByteArray>
#include <QString>

// Saves the recipients of an export text to the file at `path`, as saveExportFile() writes it;
// gives the count to report. A failure names the file and the reason.
Outcome<qint64> saveRecipients(const QString& path, const QByteArray& exportText);

// What the user is told once the file is saved.
QString savedRecipientsText(qint64 count);

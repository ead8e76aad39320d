#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the recipients file: the body followed by one CR LF, bytes exactly as given. An existing
// file is replaced only by a complete new one, so a failed write never costs the user the old file.
// Returns the reason when the file could not be written, an empty text on success.
QString saveExportFile(const QString& path, QByteArrayView body);

/*
 * Saves an export text's recipients through saveExportFile and words the result for the user. On
 * failure the system's cause is logged with the file name and kept in the returned Failure, while
 * the shown text wraps the writer's own user text. On success the count comes from the export
 * text.
 */
#include "client/recipientsfile.h"

#include "client/exportfile.h"
#include "client/exportlog.h"
#include "client/pluralform.h"
#include "service/recipientexport.h"

#include <QCoreApplication>
#include <QDir>

using namespace VeltranoService;

Outcome<qint64> saveRecipients(const QByteArray& path, const QByteArray& exportText,
                               ExistingFile existing, const StopRequest& stopped) {
    const Outcome<Done> saved = saveExportFile(path, exportFileBody(exportText), existing, stopped);
    if (!saved.succeeded()) {
        const QString& reason = saved.failure().cause();
        // The path holds the user's bytes, so they are read in the local 8-bit encoding for both
        // the log and the message.
        const QString name = QString::fromLocal8Bit(path);
        qCWarning(lcExport).noquote()
            << "Could not save the recipients to" << name << "-" << reason;
        // Native separators show the path as the platform writes it, and passing `reason` on keeps
        // the logged cause with the failure.
        return Failure::shown(QCoreApplication::translate(
                                  "ExportFile", "The recipients could not be saved to \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(name), saved.failure().userText()),
                              reason);
    }
    // Counted from the export text itself, not from the body written to the file.
    return savedRecipientCount(exportText);
}

QString savedRecipientsText(qint64 count) {
    //: %1 is the number of recipients, in digits grouped as the language groups them (%L1); it
    //: may pass 2,147,483,647, and the plural form follows it all the same.
    return QCoreApplication::translate("ExportFile", "%1 recipients were saved", nullptr,
                                       pluralFormCount(count))
        .arg(count);
}

#include "client/recipientsfile.h"

#include "client/exportfile.h"
#include "client/exportlog.h"
#include "service/recipientexport.h"

#include <QDir>

using namespace VeltranoService;

Outcome<qint64> saveRecipients(const QString& path, const QByteArray& exportText) {
    const Outcome<Done> saved = saveExportFile(path, exportFileBody(exportText));
    if (!saved.succeeded()) {
        const QString& reason = saved.failure().cause();
        qCWarning(lcExport).noquote()
            << "Could not save the recipients to" << path << "-" << reason;
        return Failure::shown(QStringLiteral("The recipients could not be saved to \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(path), reason),
                              reason);
    }
    return savedRecipientCount(exportText);
}

QString savedRecipientsText(qint64 count) {
    return QString::number(count) + QStringLiteral(" recipients were saved");
}

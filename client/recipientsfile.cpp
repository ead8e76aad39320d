#include "client/recipientsfile.h"

#include "client/exportfile.h"
#include "client/exportlog.h"
#include "service/recipientexport.h"

#include <QDir>

using namespace VeltranoService;

Outcome<qint64> saveRecipients(const QByteArray& path, const QByteArray& exportText,
                               ExistingFile existing, const StopRequest& stopped) {
    const Outcome<Done> saved = saveExportFile(path, exportFileBody(exportText), existing, stopped);
    if (!saved.succeeded()) {
        const QString& reason = saved.failure().cause();
        const QString name = QString::fromLocal8Bit(path);
        qCWarning(lcExport).noquote()
            << "Could not save the recipients to" << name << "-" << reason;
        return Failure::shown(QStringLiteral("The recipients could not be saved to \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(name), reason),
                              reason);
    }
    return savedRecipientCount(exportText);
}

QString savedRecipientsText(qint64 count) {
    return QString::number(count) + QStringLiteral(" recipients were saved");
}

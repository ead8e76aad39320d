#include "client/shownreason.h"

#include <QCoreApplication>

QString shownReason(const QString& reason) {
    // A text with no translation comes back as it is.
    return QCoreApplication::translate("ExportFile", reason.toUtf8().constData());
}

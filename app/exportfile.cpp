#include "app/exportfile.h"

#include <QSaveFile>

QString saveExportFile(const QString& path, QByteArrayView body) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Returning before commit() discards the new file and leaves the old one as it was.
    if (file.write(body.data(), body.size()) != body.size() || file.write("\r\n", 2) != 2)
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
}

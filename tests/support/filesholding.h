#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <functional>

// The files under `folder`, hidden ones included, whose bytes `holds` finds something in; for
// searching a home folder for a password that should be nowhere.
inline QStringList filesHolding(const QString& folder,
                                const std::function<bool(const QByteArray&)>& holds) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && holds(file.readAll()))
            found << file.fileName();
    }
    return found;
}

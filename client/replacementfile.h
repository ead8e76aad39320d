#pragma once

#include "client/filedescriptor.h"
#include "client/removedonsignal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

// The new file that takes a target's place once it is whole and on the disk. It has no name where
// the file system offers unnamed files (O_TMPFILE); elsewhere it has a hidden one beside the
// target, removed again on every failure and by every signal that ends the process. Neither a
// crash nor SIGKILL can remove a name: it can stay behind only where the file system lacks unnamed
// files, or while one is being moved over an existing file.
class ReplacementFile {
public:
    // A new, empty file in `folder`, for the target `name` there.
    ReplacementFile(int folder, const QByteArray& name, mode_t creationMode);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The errno of a failed creation, 0 when the file was made.
    int creationError() const { return m_creationError; }
    int descriptor() const { return m_file.get(); }

    // Takes the target's name without ever replacing a file found there, and refuses where the
    // file system cannot promise that; gives the reason when it did not take it.
    std::optional<QString> placeBesideNothing();
    // Takes the target's name, replacing whatever file is there; 0, or the errno of the failure.
    int placeOverExisting();

private:
    bool makeUnnamed(mode_t creationMode);
    void makeNamed(mode_t creationMode);
    int nameTheUnnamed();
    std::optional<QString> linkNamedWithoutReplacing();
    void syncFolder() const;

    int m_folder;
    QByteArray m_target;
    FileDescriptor m_file;
    std::optional<QByteArray> m_name; // the hidden name, while the file has one
    std::optional<RemovedOnSignal> m_removedOnSignal;
    int m_creationError = 0;
};

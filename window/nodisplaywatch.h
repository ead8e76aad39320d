#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// While it lives, Qt's failure to open a display, which Qt ends with an abort and advice to
// reinstall, ends the program with one line on the standard error and status 1 instead; the line
// says that the list and export commands need no display. Qt's messages meanwhile are held back,
// and given out when the watch ends: the display opened after all.
class NoDisplayWatch {
public:
    // `programName` for the line, as the program was run.
    explicit NoDisplayWatch(const char* programName);
    ~NoDisplayWatch();
    NoDisplayWatch(const NoDisplayWatch&) = delete;
    NoDisplayWatch& operator=(const NoDisplayWatch&) = delete;

private:
    QtMessageHandler m_previousHandler;
};

#pragma once

#include <QByteArray>

#include <csignal>

// Blocks every signal of this thread while it lives, so that a file and the note of its name come
// into being, or go, together.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before;
};

// While it lives, a signal that would end the process (Ctrl+C, SIGTERM, SIGHUP, a crash, ...)
// first removes the named file in `folder`; signals that something else handles are left to it.
// Made and ended under SignalsHeld, right after the file is made and right after it is renamed or
// removed. One at a time.
class RemovedOnSignal {
public:
    RemovedOnSignal(int folder, const QByteArray& name);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
};

// While it lives, a write beyond the file size limit (ulimit -f) fails with "File too large"
// instead of ending the process by SIGXFSZ.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction m_before {};
};

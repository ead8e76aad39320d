#include "client/removedonsignal.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t armed = 0;
int noteFolder = -1;
char noteName[NAME_MAX + 1];
struct sigaction before[NSIG];
bool taken[NSIG];

void removeAndEnd(int signal) {
    if (armed)
        unlinkat(noteFolder, noteName, 0);
    // SA_RESETHAND gave the signal its default action again; SA_NODEFER lets it act now.
    raise(signal);
}

// Signals whose default action is to carry on, or that no handler can catch.
bool endsTheProcessByDefault(int signal) {
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
        return false;
    default:
        return true;
    }
}

} // namespace

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &m_before);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

RemovedOnSignal::RemovedOnSignal(int folder, const QByteArray& name) {
    noteFolder = folder;
    // The file exists, so the system took its name: it fits, and the checked copy holds it to that.
    std::strcpy(noteName, name.constData());
    armed = 1;
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal = 1; signal < NSIG; ++signal) {
        taken[signal] =
            endsTheProcessByDefault(signal) && sigaction(signal, nullptr, &before[signal]) == 0 &&
            before[signal].sa_handler == SIG_DFL && sigaction(signal, &action, nullptr) == 0;
    }
}

RemovedOnSignal::~RemovedOnSignal() {
    armed = 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (taken[signal])
            sigaction(signal, &before[signal], nullptr);
    }
}

FileSizeSignalIgnored::FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &m_before);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    sigaction(SIGXFSZ, &m_before, nullptr);
}

#pragma once

#include <sys/types.h>

// The Secret Service of the test's private session bus, stopped with SIGSTOP for as long as this
// object lives: the keyring then answers nothing, as while it shows an unanswered prompt. The
// daemon is found as the owner of org.freedesktop.secrets on the bus. It is continued by resume(),
// by the destructor, and by a guard process when the test process dies first, so no test can leave
// it stopped.
class StoppedKeyring {
public:
    StoppedKeyring();
    ~StoppedKeyring();
    StoppedKeyring(const StoppedKeyring&) = delete;
    StoppedKeyring& operator=(const StoppedKeyring&) = delete;

    // Lets the keyring answer again, the requests it holds first.
    void resume();

private:
    pid_t m_daemon = 0;
    pid_t m_guard = 0;
    int m_guardPipe = -1;
};

/*
 * Freezes the process that owns org.freedesktop.secrets on the session bus and arranges for it to
 * be continued. The constructor finds its pid over D-Bus, forks a guard child that blocks reading
 * a pipe, then sends SIGSTOP and polls /proc until the state is 'T'. When the pipe's write end
 * closes, through resume() or through this process's death, the guard sends SIGCONT and exits.
 */
#include "tests/support/stoppedkeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t secretServicePid() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr)
        throw std::runtime_error("no session bus");
    const QDBusReply<uint> pid = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
    if (!pid.isValid() || pid.value() == 0)
        throw std::runtime_error("nobody owns org.freedesktop.secrets on the session bus");
    return static_cast<pid_t>(pid.value());
}

// The state letter of /proc/<pid>/stat, e.g. 'S' sleeping or 'T' stopped.
char processState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces or parentheses itself, so the search starts from the
    // last ')': in "123 (a b) S ..." the state sits two characters later, 'S'.
    const qsizetype afterName = text.lastIndexOf(')');
    return afterName < 0 || afterName + 2 >= text.size() ? '?' : text.at(afterName + 2);
}

// A child that continues `daemon` once the other end of `readEnd` closes, which the kernel also
// does when the test process dies.
pid_t startGuard(pid_t daemon, int readEnd, int writeEnd) {
    const pid_t child = fork();
    if (child == 0) {
        close(writeEnd);
        char byte;
        ssize_t got;
        do
            got = read(readEnd, &byte, 1);
        while (got < 0 && errno == EINTR);
        kill(daemon, SIGCONT);
        _exit(0);
    }
    return child;
}

} // namespace

StoppedKeyring::StoppedKeyring()
    : m_daemon(secretServicePid()) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    m_guard = startGuard(m_daemon, ends[0], ends[1]);
    close(ends[0]);
    m_guardPipe = ends[1];
    if (m_guard < 0) {
        close(m_guardPipe);
        throw std::runtime_error("fork failed");
    }
    // The guard exists before the stop, so a crash between the two steps cannot leave the daemon
    // stopped.
    kill(m_daemon, SIGSTOP);
    while (processState(m_daemon) != 'T')
        QThread::msleep(1);
}

StoppedKeyring::~StoppedKeyring() {
    resume();
}

void StoppedKeyring::resume() {
    if (m_guard <= 0)
        return;
    close(m_guardPipe);
    // Waits for the guard to send SIGCONT and exit, so the keyring runs again once resume()
    // returns; m_guard then becomes 0 and the destructor's call does nothing.
    waitpid(m_guard, nullptr, 0);
    m_guard = 0;
}

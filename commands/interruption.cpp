#include "commands/interruption.h"

#include "commands/rememberedcredentials.h"
#include "transport/postrequest.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr std::array kHandledSignals{SIGINT, SIGTERM, SIGALRM};

volatile std::sig_atomic_t caughtSignal = 0;
// The handler only notes the signal and wakes the event loop through this pipe.
int wakeUpPipe[2] = {-1, -1};

void noteSignal(int signal) {
    // A deadline never hides an interrupt that came first.
    if (signal != SIGALRM || caughtSignal == 0)
        caughtSignal = signal;
    // The store's waits and statements run outside the event loop and would not see the pipe.
    stopRememberedStore();
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakeUpPipe[1], &byte, 1);
}

// Whether the signal was ignored when the program started, as a shell ignores Ctrl+C for a
// script's background job: it stays ignored.
bool ignoredAtStart(int signal) {
    static const auto ignored = [] {
        std::array<bool, kHandledSignals.size()> atStart{};
        for (std::size_t k = 0; k < kHandledSignals.size(); ++k) {
            struct sigaction action {};
            atStart[k] = sigaction(kHandledSignals[k], nullptr, &action) == 0 &&
                         action.sa_handler == SIG_IGN;
        }
        return atStart;
    }();
    const auto* found = std::find(kHandledSignals.cbegin(), kHandledSignals.cend(), signal);
    return ignored[std::size_t(found - kHandledSignals.cbegin())];
}

void handleSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a stalled pipe or terminal returns, so the command ends.
    action.sa_flags = 0;
    for (const int signal : kHandledSignals) {
        if (!ignoredAtStart(signal))
            sigaction(signal, &action, nullptr);
    }
}

void setAlarm(std::chrono::milliseconds limit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
    itimerval timer{};
    timer.it_value.tv_sec = time_t(seconds.count());
    timer.it_value.tv_usec =
        suseconds_t(std::chrono::duration_cast<std::chrono::microseconds>(limit - seconds).count());
    setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

Interruption::Interruption() {
    if (pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // Ctrl+C then ends the process at once, as it would without this
    m_notifier = new QSocketNotifier(wakeUpPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier,
                     [this] { stopWaiting(); });
    handleSignals(noteSignal);
}

Interruption::~Interruption() {
    if (!m_notifier)
        return;
    // Off before its signal's default action, which would end the process, comes back.
    setAlarm(std::chrono::milliseconds(0));
    handleSignals(SIG_DFL);
    delete m_notifier;
    close(wakeUpPipe[0]);
    close(wakeUpPipe[1]);
    wakeUpPipe[0] = wakeUpPipe[1] = -1;
}

int Interruption::signal() const {
    return caughtSignal;
}

void Interruption::startDeadline(std::chrono::milliseconds limit) {
    if (!m_notifier)
        return;
    m_deadlineStarted = true;
    setAlarm(limit);
}

bool Interruption::deadlinePassed() const {
    // An alarm that no deadline set is an interrupt like any other.
    return m_deadlineStarted && caughtSignal == SIGALRM;
}

void Interruption::stopWaiting() {
    char bytes[16];
    while (read(wakeUpPipe[0], bytes, sizeof bytes) > 0) {
    }
    // An interrupt ends the program by its signal, without a word; a deadline is a failure.
    abortPendingRequest(deadlinePassed() ? AbortLogging::Logged : AbortLogging::Unlogged);
    // Ends the loop of a wait for the keyring too, and makes every later loop return at once.
    QCoreApplication::exit(128 + caughtSignal);
}

EndAtOnceOnInterrupt::EndAtOnceOnInterrupt()
    : m_watched(wakeUpPipe[0] != -1) {
    if (!m_watched)
        return;
    handleSignals(SIG_DFL);
    // One that came just before would otherwise wait for an event loop that the wait never runs.
    if (caughtSignal != 0)
        endBySignal(caughtSignal);
}

EndAtOnceOnInterrupt::~EndAtOnceOnInterrupt() {
    if (m_watched)
        handleSignals(noteSignal);
}

bool waitForInput(int descriptor) {
    // A signal that comes after the check wakes the poll through the pipe.
    while (caughtSignal == 0) {
        std::array watched{pollfd{descriptor, POLLIN, 0}, pollfd{wakeUpPipe[0], POLLIN, 0}};
        const int ready = poll(watched.data(), watched.size(), -1);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && watched[0].revents != 0 && caughtSignal == 0)
            return true;
    }
    return false;
}

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

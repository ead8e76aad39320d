#pragma once

#include <QSocketNotifier>

#include <chrono>

// Ctrl+C (SIGINT) or SIGTERM while a command runs ends it as closing the window does: the waiting
// request ends, every later wait returns at once, and nothing is written. The command then cleans
// up, and endBySignal() ends the process by the same signal with its default action, so that the
// shell or script sees the interrupt (status 130 for Ctrl+C) rather than an ordinary failure.
class Interruption {
public:
    // Needs the application object; one at a time.
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The signal that arrived, 0 for none; SIGALRM when the deadline passed, or an alarm came.
    int signal() const;

    // Ends the command as an interrupt does once `limit` has passed from now, without ending the
    // process by a signal: the command fails instead. Like an interrupt, it also cuts short a
    // write blocked on a stalled pipe.
    void startDeadline(std::chrono::milliseconds limit);
    // Whether the deadline, and no interrupt, ended the command.
    bool deadlinePassed() const;

private:
    void stopWaiting();

    QSocketNotifier* m_notifier = nullptr;
    bool m_deadlineStarted = false;
};

// While it lives, Ctrl+C and SIGTERM end the process at once, as they do without an Interruption,
// and one that came before ends it now: for a wait outside the event loop that has nothing to clean
// up, such as reading the password from the standard input, which a signal does not end.
class EndAtOnceOnInterrupt {
public:
    EndAtOnceOnInterrupt();
    ~EndAtOnceOnInterrupt();
    EndAtOnceOnInterrupt(const EndAtOnceOnInterrupt&) = delete;
    EndAtOnceOnInterrupt& operator=(const EndAtOnceOnInterrupt&) = delete;

private:
    const bool m_watched;
};

// Waits until `descriptor` has input; false when Ctrl+C or SIGTERM came first or comes meanwhile,
// for a wait outside the event loop that has something to put back, such as a terminal's echo.
bool waitForInput(int descriptor);

// Restores the signal's default action and raises it.
[[noreturn]] void endBySignal(int signal);

#pragma once

// One user action on the settings, such as the start's reads or the sign-in's saves. Another
// process may hold the store for a moment; the calls of an action wait for it out of one shared
// allowance, about 2 s in all, however many calls and retries the action makes. Once that is
// spent, a call that meets a held store fails at once, as a failed read or write does. No
// statement of the action runs past its allowance either, counted from the action's start.

#include <chrono>

class SettingsAction {
public:
    static constexpr std::chrono::milliseconds kDefaultAllowance{2000};

    // Opens the action on this thread until it is destroyed. Opened inside another action, it
    // joins that one and brings no allowance of its own.
    explicit SettingsAction(std::chrono::milliseconds allowance = kDefaultAllowance);
    ~SettingsAction();
    SettingsAction(const SettingsAction&) = delete;
    SettingsAction& operator=(const SettingsAction&) = delete;

    // For the store, while another process holds it: naps briefly out of the allowance of this
    // thread's action and answers true, or answers false at once when the allowance is spent, no
    // action is open or the program is being stopped.
    static bool waitForLock();

    // For the store, between the steps of a statement: true once this thread's action has run
    // longer than its allowance or the program is being stopped; the statement then ends.
    static bool outOfTime();

    // Safe in a signal handler: from now on every action's waits and statements end at once, and
    // no call opens the store any more, so that Ctrl+C or SIGTERM is not held up by the store.
    static void stopAll() noexcept;
    static bool stopped();

    // Whether the action, or the one it joined, gave up on a store that another process held.
    bool gaveUpOnLock() const;

private:
    std::chrono::steady_clock::duration m_left;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_joined;
    // Said once in the log, however many calls of the action meet the held store afterwards.
    bool m_gaveUp = false;
    bool m_stoppedStatement = false;
};

#include "settings/settingsaction.h"

#include "settings/storelog.h"

#include <atomic>
#include <thread>

namespace {

thread_local SettingsAction* currentAction = nullptr;

std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

SettingsAction::SettingsAction(std::chrono::milliseconds allowance)
    : m_left(allowance)
    , m_deadline(std::chrono::steady_clock::now() + allowance)
    , m_joined(currentAction != nullptr) {
    if (!m_joined)
        currentAction = this;
}

SettingsAction::~SettingsAction() {
    if (!m_joined)
        currentAction = nullptr;
}

bool SettingsAction::waitForLock() {
    SettingsAction* action = currentAction;
    if (!action || stopping.load())
        return false;
    if (action->m_left <= std::chrono::steady_clock::duration::zero()) {
        if (!action->m_gaveUp)
            storeLog("Another process held the settings store longer than this action may wait; "
                     "gave up waiting for its lock");
        action->m_gaveUp = true;
        return false;
    }
    // A process that writes in a loop frees the store only for a fraction of a millisecond between
    // its writes; naps this short catch those gaps, so writers take turns. What a nap really took,
    // oversleeping on a busy machine included, counts against the allowance.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    action->m_left -= std::chrono::steady_clock::now() - start;
    return true;
}

bool SettingsAction::outOfTime() {
    if (stopping.load())
        return true;
    SettingsAction* action = currentAction;
    if (!action || std::chrono::steady_clock::now() < action->m_deadline)
        return false;
    if (!action->m_stoppedStatement)
        storeLog("A statement on the settings store ran longer than this action may wait; "
                 "stopped it");
    action->m_stoppedStatement = true;
    return true;
}

void SettingsAction::stopAll() noexcept {
    stopping.store(true);
}

bool SettingsAction::stopped() {
    return stopping.load();
}

bool SettingsAction::gaveUpOnLock() const {
    return currentAction && currentAction->m_gaveUp;
}

#include "settings/settingsaction.h"

#include <thread>

namespace {

thread_local SettingsAction* currentAction = nullptr;

} // namespace

SettingsAction::SettingsAction(std::chrono::milliseconds allowance)
    : m_left(allowance)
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
    if (!action || action->m_left <= std::chrono::steady_clock::duration::zero())
        return false;
    // Short naps let processes that write in a loop take turns; what a nap really took, including
    // oversleeping on a busy machine, is what counts against the allowance.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    action->m_left -= std::chrono::steady_clock::now() - start;
    return true;
}

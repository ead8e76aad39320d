/*
 * Keeps one process-wide message hook in an atomic, so any thread can set it or log through it
 * without a lock.
 */
#include "settings/storelog.h"

#include <atomic>

namespace {

std::atomic<StoreLogHook> currentHook{nullptr};

} // namespace

void setStoreLogHook(StoreLogHook hook) {
    currentHook.store(hook);
}

void storeLog(const std::string& message) {
    if (const StoreLogHook hook = currentHook.load())
        hook(message.c_str());
}

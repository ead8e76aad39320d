/*
 * Collects the store's log messages into messages while alive: a captureless hook appends through
 * the static sink pointer, and the destructor removes the hook before clearing the pointer.
 */
#pragma once

#include "settings/storelog.h"

#include <string>
#include <vector>

// The messages the store reports while this lives.
class StoreLogCapture {
public:
    StoreLogCapture() {
        sink = &messages;
        setStoreLogHook([](const char* message) { sink->push_back(message); });
    }
    ~StoreLogCapture() {
        setStoreLogHook(nullptr);
        sink = nullptr;
    }
    StoreLogCapture(const StoreLogCapture&) = delete;
    StoreLogCapture& operator=(const StoreLogCapture&) = delete;

    std::vector<std::string> messages;

private:
    static inline std::vector<std::string>* sink = nullptr;
};

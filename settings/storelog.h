#pragma once

// What went wrong in the settings store that its callers see only as an error code, or not at
// all, such as a damaged store set aside or a lock given up. This code has no logging of its own;
// the program passes the messages on to its log.

#include <string>

using StoreLogHook = void (*)(const char* message);

// Sets where the messages go; none (the default) drops them.
void setStoreLogHook(StoreLogHook hook);

// Passes a message to the hook, if one is set.
void storeLog(const std::string& message);

#pragma once

// The registry store's open keys: the five predefined roots, always open, and the handles that
// open and create calls hand out, each remembering which key it reaches.

#include "settings/winreg.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace registrystore {

// A key's row in the store.
using KeyId = std::int64_t;

struct PredefinedRoot {
    HKEY handle;
    KeyId id;
    const char* name;
};

inline const PredefinedRoot kPredefinedRoots[] = {
    {HKEY_CLASSES_ROOT, 1, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, 2, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, 3, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, 4, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, 5, "HKEY_CURRENT_CONFIG"},
};

const PredefinedRoot* findPredefinedRoot(HKEY handle);

// A handle remembers its key by root and path, and the row the key had when it was opened: a key
// deleted and created again under the same name is another key, which the handle never reaches.
struct KeyAddress {
    KeyId root = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
    KeyId pinned = 0; // the row at pinnedDepth of path; 0 for a root
    size_t pinnedDepth = 0;

    bool isRoot() const { return path.empty(); }
    bool allows(REGSAM right) const { return (access & right) == right; }
    KeyAddress below(const std::vector<std::string>& subPath, REGSAM subAccess) const;
    KeyAddress pinnedTo(KeyId id) const;
};

// Thrown when a handle's key is no longer the one it opened.
struct KeyDeleted {};

class HandleTable {
public:
    HKEY open(KeyAddress key);
    std::optional<KeyAddress> find(HKEY handle) const;
    bool close(HKEY handle);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, KeyAddress> m_keys;
    std::uintptr_t m_last = 0x10000;
};

// The one table of the process.
HandleTable& handles();

} // namespace registrystore

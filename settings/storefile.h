#pragma once

// The user's registry store file, $XDG_CONFIG_HOME/veltrano-helper/registry.sqlite3 (or
// ~/.config/...), and the transactions the registry functions run on it.
//
// Every call opens its own connection and does its work in one transaction, so several processes
// can share the file and a process that dies mid-write leaves whole values only; SQLite's journal
// undoes the rest. A damaged store is set aside by the next write, which starts afresh.

#include "settings/handletable.h"
#include "settings/storeconnection.h"
#include "settings/winreg.h"

#include <functional>
#include <optional>

namespace registrystore {

// Runs a read of the key in one transaction; false, without calling read, when the key is not
// there, and false also when the store is missing, unreadable or damaged: it reads as empty.
bool readStoreKey(const KeyAddress& key, const std::function<void(StoreConnection&, KeyId)>& read);

// readStoreKey with the read's answer, or fallback when there is none.
template <typename Result, typename Read>
Result readKey(const KeyAddress& key, Result fallback, Read read) {
    Result result = fallback;
    const bool answered =
        readStoreKey(key, [&](StoreConnection& store, KeyId id) { result = read(store, id); });
    return answered ? result : fallback;
}

// The key's row, when it exists; a root always does.
std::optional<KeyId> existingKey(const KeyAddress& key);

enum class WhenAbsent { createStore, leaveAbsent };

// Runs a write in one transaction that is committed only when the write answers success.
LONG writeStore(WhenAbsent whenAbsent, const std::function<LONG(StoreConnection&)>& write);

// A write to the key, which must exist (ERROR_KEY_DELETED otherwise); creates the store if need be.
LONG writeKey(const KeyAddress& key, const std::function<LONG(StoreConnection&, KeyId)>& write);

} // namespace registrystore

#pragma once

// One connection to the registry store's SQLite file, used for one transaction: the schema and
// the queries on keys and values.
//
// Keys form a tree below the five predefined roots; values belong to a key. Folded names carry
// the uniqueness and the order, names keep the spelling. Subkeys enumerate in folded-name order,
// values in creation order, as on Windows.

#include "settings/handletable.h"
#include "settings/sqlite.h"
#include "settings/winreg.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace registrystore {

struct StoredValue {
    std::string name;
    DWORD type = REG_NONE;
    Bytes data; // empty unless it was asked for and fits
    DWORD size = 0;
};

struct KeyInfo {
    DWORD subkeys = 0;
    DWORD longestSubkeyName = 0;
    DWORD values = 0;
    DWORD longestValueName = 0;
    DWORD longestData = 0;
};

class StoreConnection {
public:
    StoreConnection(const std::filesystem::path& file, int openFlags);
    // Closing without COMMIT rolls back whatever the transaction did.
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    void begin(const char* sql) { execute(m_db, sql); }
    void commit() { execute(m_db, "COMMIT"); }

    // The schema comes with the first write; user_version tells that it is there. False for a
    // store without it yet. The schema is ours alone: anything but exactly what this version
    // creates (a view or a trigger would run its SQL with our statements, a missing table would
    // fail every write) makes the store damaged, thrown as SQLITE_CORRUPT.
    bool hasSchema();
    void ensureSchema();

    // A key missing down to the handle's own, or the handle's own in another row, is a deleted
    // key (KeyDeleted is thrown); below the handle's key, missing is just missing.
    std::optional<KeyId> findKey(const KeyAddress& key);
    std::optional<KeyId> findSubkey(KeyId parent, std::string_view name);
    KeyId createSubkey(KeyId parent, std::string_view name);
    bool hasSubkeys(KeyId key);
    void deleteKey(KeyId key);
    std::optional<std::string> subkeyNameAt(KeyId key, DWORD index);

    // SQLite tells a blob's length without reading it, so findValue and valueAt read the data
    // only when it fits into the caller's buffer of `room` bytes (none: -1).
    std::optional<StoredValue> findValue(KeyId key, std::string_view name, sqlite3_int64 room);
    std::optional<StoredValue> valueAt(KeyId key, DWORD index, sqlite3_int64 room);
    // An existing value keeps its name's spelling and its place in the creation order.
    void setValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data);
    bool deleteValue(KeyId key, std::string_view name);

    KeyInfo keyInfo(KeyId key);

private:
    KeyId unusedKeyId();

    sqlite3* m_db = nullptr;
};

} // namespace registrystore

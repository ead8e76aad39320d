#include "settings/storeconnection.h"

#include "settings/registrynames.h"
#include "settings/settingsaction.h"

#include <array>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace registrystore {

namespace {

// A value's id grows with each new value, so ordering by id gives the creation order.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys (
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES registry_keys (id),
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE (parent, folded)
);
CREATE TABLE IF NOT EXISTS registry_values (
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL REFERENCES registry_keys (id),
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (key, folded)
);
)sql";

constexpr sqlite3_int64 kSchemaVersion = 1;

// Another process may hold the file for a moment: wait for it, but only as long as the user's
// action allows.
int waitForOtherProcess(void*, int) {
    return SettingsAction::waitForLock() ? 1 : 0;
}

// How many steps of a statement run between two looks at the clock: none of our statements on a
// sound store takes that many, so only a runaway one is ever looked at.
constexpr int kStepsBetweenLooks = 1000;

int stopWhenOutOfTime(void*) {
    return SettingsAction::outOfTime() ? 1 : 0;
}

// Our statements and the schema's are short and our values small. Parsing a longer one, or reading
// a larger one, is one step the progress handler never sees, so such a file is refused before: a
// schema that long is damage, a value that large fails to read.
constexpr int kLongestSql = 4096;
constexpr int kLargestValue = 32 << 20;
constexpr off_t kLargestStore = off_t(64) << 20;

// The schema objects as SQLite keeps them, in name order; the automatic indexes have no SQL.
using Schema = std::vector<std::array<std::string, 4>>;

Schema schemaOf(sqlite3* db) {
    Schema schema;
    Statement rows(db, "SELECT type, name, tbl_name, quote(sql) FROM sqlite_schema ORDER BY name");
    while (rows.step())
        schema.push_back({rows.text(0), rows.text(1), rows.text(2), rows.text(3)});
    return schema;
}

// Exactly what this version creates, made once in memory from the same statements.
const Schema& ourSchema() {
    static const Schema schema = [] {
        sqlite3* db = nullptr;
        const int opened = sqlite3_open(":memory:", &db);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close);
        check(db, opened);
        execute(db, kSchema);
        return schemaOf(db);
    }();
    return schema;
}

// Data is kept as a blob. Any other kind, such as text put there by someone else, is damage: SQLite
// would measure text in characters, and its bytes would not fit the size it told.
StoredValue storedValue(const Statement& row) {
    if (row.text(4) != "blob")
        throw SqliteError{SQLITE_CORRUPT, 0};
    return {row.text(0), static_cast<DWORD>(row.integer(1)), row.blob(2),
            static_cast<DWORD>(row.integer(3))};
}

} // namespace

StoreConnection::StoreConnection(const std::filesystem::path& file, int openFlags) {
    int code = sqlite3_open_v2(file.c_str(), &m_db, openFlags, nullptr);
    // The file is outside input: it may not have SQLite change its own records behind its back,
    // nor have its views and triggers call functions with side effects.
    if (code == SQLITE_OK)
        code = sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (code != SQLITE_OK) {
        const SqliteError error{code, sqlite3_system_errno(m_db)};
        sqlite3_close(m_db);
        throw error;
    }
    sqlite3_busy_handler(m_db, waitForOtherProcess, nullptr);
    sqlite3_progress_handler(m_db, kStepsBetweenLooks, stopWhenOutOfTime, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, kLongestSql);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kLargestValue);
}

StoreConnection::~StoreConnection() {
    sqlite3_close(m_db);
}

bool StoreConnection::hasSchema() {
    // Ours holds a few short settings. In a file far larger, SQLite could compare one huge key
    // against ours in a single step that neither the progress handler nor the length limit sees.
    struct stat status {};
    if (::stat(sqlite3_db_filename(m_db, "main"), &status) == 0 && status.st_size > kLargestStore)
        throw SqliteError{SQLITE_CORRUPT, 0};
    sqlite3_int64 found = -1;
    Schema schema;
    try {
        Statement version(m_db, "PRAGMA user_version");
        found = version.step() ? version.integer(0) : -1;
        schema = schemaOf(m_db);
    } catch (const SqliteError& error) {
        // Ours loads in far fewer steps than the progress handler counts before it looks at the
        // clock: a schema still loading when the action's time is up is much larger than ours.
        if ((error.code & 0xFF) == SQLITE_INTERRUPT && !SettingsAction::stopped())
            throw SqliteError{SQLITE_CORRUPT, 0};
        throw;
    }
    if (found == 0 && schema.empty())
        return false;
    if (found != kSchemaVersion || schema != ourSchema())
        throw SqliteError{SQLITE_CORRUPT, 0};
    return true;
}

void StoreConnection::ensureSchema() {
    if (hasSchema())
        return;
    execute(m_db, kSchema);
    for (const PredefinedRoot& root : kPredefinedRoots) {
        Statement(m_db, "INSERT OR IGNORE INTO registry_keys (id, name, folded) VALUES (?, ?, ?)",
                  root.id, std::string_view(root.name), std::string_view(root.name))
            .step();
    }
    execute(m_db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

std::optional<KeyId> StoreConnection::findKey(const KeyAddress& key) {
    KeyId id = key.root;
    for (size_t depth = 0; depth < key.path.size(); ++depth) {
        const std::optional<KeyId> child = findSubkey(id, key.path[depth]);
        if (!child && depth < key.pinnedDepth)
            throw KeyDeleted{};
        if (!child)
            return std::nullopt;
        id = *child;
        if (depth + 1 == key.pinnedDepth && id != key.pinned)
            throw KeyDeleted{};
    }
    return id;
}

std::optional<KeyId> StoreConnection::findSubkey(KeyId parent, std::string_view name) {
    Statement query(m_db, "SELECT id FROM registry_keys WHERE parent = ? AND folded = ?", parent,
                    std::string_view(foldName(name)));
    return query.step() ? std::optional<KeyId>(query.integer(0)) : std::nullopt;
}

KeyId StoreConnection::createSubkey(KeyId parent, std::string_view name) {
    const KeyId id = unusedKeyId();
    Statement(m_db, "INSERT INTO registry_keys (id, parent, name, folded) VALUES (?, ?, ?, ?)", id,
              parent, name, std::string_view(foldName(name)))
        .step();
    return id;
}

// A random row number, unlike the next free one, is not handed out again to a key created after a
// delete, so a handle to the deleted key cannot reach the new one. One that a key holds already,
// however unlikely, is drawn again.
KeyId StoreConnection::unusedKeyId() {
    for (;;) {
        Statement draw(m_db, "SELECT random() & 0x7FFFFFFFFFFFFFFF");
        draw.step();
        const KeyId id = draw.integer(0);
        if (!Statement(m_db, "SELECT 1 FROM registry_keys WHERE id = ?", id).step())
            return id;
    }
}

bool StoreConnection::hasSubkeys(KeyId key) {
    return Statement(m_db, "SELECT 1 FROM registry_keys WHERE parent = ? LIMIT 1", key).step();
}

void StoreConnection::deleteKey(KeyId key) {
    Statement(m_db, "DELETE FROM registry_values WHERE key = ?", key).step();
    Statement(m_db, "DELETE FROM registry_keys WHERE id = ?", key).step();
}

std::optional<std::string> StoreConnection::subkeyNameAt(KeyId key, DWORD index) {
    Statement query(m_db,
                    "SELECT name FROM registry_keys WHERE parent = ? ORDER BY folded "
                    "LIMIT 1 OFFSET ?",
                    key, sqlite3_int64(index));
    return query.step() ? std::optional(query.text(0)) : std::nullopt;
}

std::optional<StoredValue> StoreConnection::findValue(KeyId key, std::string_view name,
                                                      sqlite3_int64 room) {
    // The caller knows the name; the file's spelling of it, of any length, is not read.
    Statement query(m_db,
                    "SELECT '', type, CASE WHEN length(data) <= ? THEN data END, "
                    "length(data), typeof(data) FROM registry_values WHERE key = ? AND folded = ?",
                    room, key, std::string_view(foldName(name)));
    return query.step() ? std::optional(storedValue(query)) : std::nullopt;
}

std::optional<StoredValue> StoreConnection::valueAt(KeyId key, DWORD index, sqlite3_int64 room) {
    Statement query(m_db,
                    "SELECT name, type, CASE WHEN length(data) <= ? THEN data END, "
                    "length(data), typeof(data) FROM registry_values WHERE key = ? ORDER BY id "
                    "LIMIT 1 OFFSET ?",
                    room, key, sqlite3_int64(index));
    return query.step() ? std::optional(storedValue(query)) : std::nullopt;
}

void StoreConnection::setValue(KeyId key, std::string_view name, DWORD type,
                               std::span<const BYTE> data) {
    Statement(m_db,
              "INSERT INTO registry_values (key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
              key, name, std::string_view(foldName(name)), sqlite3_int64(type), data)
        .step();
}

bool StoreConnection::deleteValue(KeyId key, std::string_view name) {
    Statement(m_db, "DELETE FROM registry_values WHERE key = ? AND folded = ?", key,
              std::string_view(foldName(name)))
        .step();
    return sqlite3_changes(m_db) == 1;
}

KeyInfo StoreConnection::keyInfo(KeyId key) {
    KeyInfo info;
    Statement subkeys(m_db,
                      "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) "
                      "FROM registry_keys WHERE parent = ?",
                      key);
    subkeys.step();
    info.subkeys = static_cast<DWORD>(subkeys.integer(0));
    info.longestSubkeyName = static_cast<DWORD>(subkeys.integer(1));
    Statement values(m_db,
                     "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                     "coalesce(max(length(data)), 0), total(typeof(data) <> 'blob') "
                     "FROM registry_values WHERE key = ?",
                     key);
    values.step();
    if (values.integer(3) != 0)
        throw SqliteError{SQLITE_CORRUPT, 0};
    info.values = static_cast<DWORD>(values.integer(0));
    info.longestValueName = static_cast<DWORD>(values.integer(1));
    info.longestData = static_cast<DWORD>(values.integer(2));
    return info;
}

} // namespace registrystore

#pragma once

// SQL planted into a settings store by someone else, as a hostile file would carry it: statements
// that would keep a query of ours running without end.

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// Counting without end. A row asked for is looked for among all of them, and SQLite cannot tell
// that none will ever match.
inline const std::string kEndlessQuery =
    "WITH RECURSIVE counting(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counting) ";

// The keys table replaced by a view over the endless query: every lookup of a key runs it.
inline const std::string kEndlessKeysView =
    "DROP TABLE registry_keys; CREATE VIEW registry_keys (id, parent, name, folded) AS " +
    kEndlessQuery + "SELECT n, n - n, hex(n), hex(n) FROM counting;";

// Triggers that run the endless query whenever a value is written.
inline const std::string kEndlessWriteTriggers =
    "CREATE VIEW spinning AS " + kEndlessQuery +
    "SELECT n FROM counting WHERE hex(n) = 'x'; "
    "CREATE TRIGGER spin_on_insert AFTER INSERT ON registry_values "
    "BEGIN SELECT count(*) FROM spinning; END; "
    "CREATE TRIGGER spin_on_update AFTER UPDATE ON registry_values "
    "BEGIN SELECT count(*) FROM spinning; END;";

// Runs sql on the store as another program would, throwing when it fails.
inline void plantInStore(const std::filesystem::path& store, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool planted =
        sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!planted)
        throw std::runtime_error("could not plant in the store: " + error);
}

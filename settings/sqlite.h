#pragma once

// A thin layer over SQLite's C interface for the registry store: statements that bind their
// arguments and finalize themselves, and failures thrown with SQLite's code and the system's
// error behind it.

#include "settings/winreg.h"

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace registrystore {

using Bytes = std::vector<BYTE>;

struct SqliteError {
    int code;
    int systemError;
};

// SQLite's text for the code, and the system's error behind it when there is one.
std::string describe(const SqliteError& error);

// Throws unless code is SQLITE_OK.
void check(sqlite3* db, int code);
void execute(sqlite3* db, const char* sql);

class Statement {
public:
    template <typename... Args>
    Statement(sqlite3* db, const char* sql, const Args&... args)
        : m_db(db) {
        check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
        int index = 0;
        (bind(++index, args), ...);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool step();

    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const;
    Bytes blob(int column) const;

private:
    void bind(int index, sqlite3_int64 number);
    void bind(int index, std::string_view text);
    void bind(int index, std::span<const BYTE> data);

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace registrystore

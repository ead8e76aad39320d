/*
 * Wraps SQLite's C calls so that a failing call throws a SqliteError holding SQLite's result code
 * and the connection's system errno. Statement::step turns SQLITE_ROW into true, SQLITE_DONE into
 * false and any other code into a throw.
 */
#include "settings/sqlite.h"

#include <cstring>

namespace registrystore {

std::string describe(const SqliteError& error) {
    std::string text = sqlite3_errstr(error.code);
    // The errno text is added only when SQLite recorded one.
    if (error.systemError != 0)
        text += std::string(" (") + std::strerror(error.systemError) + ")";
    return text;
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK)
        throw SqliteError{code, sqlite3_system_errno(db)};
}

void execute(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

bool Statement::step() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    // A busy or interrupted statement lands here too.
    if (code != SQLITE_DONE)
        throw SqliteError{code, sqlite3_system_errno(m_db)};
    return false;
}

std::string Statement::text(int column) const {
    // Length is read after the pointer, so embedded zero bytes survive; a NULL column yields an
    // empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? std::string(data, sqlite3_column_bytes(m_statement, column)) : std::string();
}

Bytes Statement::blob(int column) const {
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_statement, column));
    return data ? Bytes(data, data + sqlite3_column_bytes(m_statement, column)) : Bytes();
}

void Statement::bind(int index, sqlite3_int64 number) {
    check(m_db, sqlite3_bind_int64(m_statement, index, number));
}

void Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    check(m_db, sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8));
}

void Statement::bind(int index, std::span<const BYTE> data) {
    // A null pointer would bind NULL, not an empty value.
    check(m_db, data.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                             : sqlite3_bind_blob64(m_statement, index, data.data(), data.size(),
                                                   SQLITE_TRANSIENT));
}

} // namespace registrystore

// The registry functions of winreg.h, off Windows, over one SQLite file per user:
// $XDG_CONFIG_HOME/veltrano-helper/registry.sqlite3 (or ~/.config/...).
//
// Names of keys and values compare case-insensitively with ASCII folding only (bytes above 0x7F
// are compared as they are) and keep the spelling they were created with. Subkeys enumerate in
// folded-name order, values in creation order, as on Windows. Every call opens its own connection
// and does its work in one transaction, so several processes can share the file and a process that
// dies mid-write leaves whole values only; SQLite's journal undoes the rest.

#include "settings/winreg.h"

#include "settings/codepage.h"
#include "settings/settingsaction.h"
#include "settings/storelog.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using KeyId = sqlite3_int64;
using Bytes = std::vector<BYTE>;

// ---------------------------------------------------------------------------------------------
// Names and paths

std::string foldName(std::string_view name) {
    // Upper case, not lower: Windows orders subkeys by their upper-cased names, which puts "_"
    // after the letters.
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return folded;
}

// A null name is the unnamed (default) value, exactly as "" is.
std::string_view nameOrDefault(LPCSTR name) {
    return name ? std::string_view(name) : std::string_view("");
}

// Splits "a\b\c" into its components. Empty components are skipped, as Windows does for doubled
// or trailing backslashes; a leading backslash is refused.
std::optional<std::vector<std::string>> splitPath(LPCSTR path) {
    std::vector<std::string> components;
    const std::string_view text = nameOrDefault(path);
    if (text.starts_with('\\'))
        return std::nullopt;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\\', start), text.size());
        if (end > start)
            components.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Win32's documented limits, refused with the code Wine gives just past them.
constexpr size_t longestKeyName = 255;
constexpr size_t longestValueName = 16383;
constexpr size_t deepestKey = 512;

bool withinKeyLimits(const std::vector<std::string>& path) {
    return path.size() <= deepestKey && std::ranges::all_of(path, [](const std::string& name) {
               return utf16Length(name) <= longestKeyName;
           });
}

// ---------------------------------------------------------------------------------------------
// Predefined roots and open handles

struct PredefinedRoot {
    HKEY handle;
    KeyId id;
    const char* name;
};

const PredefinedRoot predefinedRoots[] = {
    {HKEY_CLASSES_ROOT, 1, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, 2, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, 3, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, 4, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, 5, "HKEY_CURRENT_CONFIG"},
};

const PredefinedRoot* findPredefinedRoot(HKEY handle) {
    for (const PredefinedRoot& root : predefinedRoots) {
        if (root.handle == handle)
            return &root;
    }
    return nullptr;
}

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
    KeyAddress below(const std::vector<std::string>& subPath, REGSAM subAccess) const {
        KeyAddress child{root, path, subAccess, pinned, pinnedDepth};
        child.path.insert(child.path.end(), subPath.begin(), subPath.end());
        return child;
    }
    KeyAddress pinnedTo(KeyId id) const {
        KeyAddress key = *this;
        key.pinned = isRoot() ? 0 : id;
        key.pinnedDepth = path.size();
        return key;
    }
};

// Thrown when a handle's key is no longer the one it opened.
struct KeyDeleted {};

class HandleTable {
public:
    HKEY open(KeyAddress key) {
        const std::lock_guard lock(m_mutex);
        // Numbers are never reused, so a closed handle stays invalid; they step by four, as
        // Windows hands them out, far below the predefined roots.
        m_last += 4;
        m_keys.emplace(m_last, std::move(key));
        return reinterpret_cast<HKEY>(m_last);
    }

    std::optional<KeyAddress> find(HKEY handle) const {
        if (const PredefinedRoot* root = findPredefinedRoot(handle))
            return KeyAddress{root->id, {}, KEY_ALL_ACCESS};
        const std::lock_guard lock(m_mutex);
        const auto found = m_keys.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_keys.end())
            return std::nullopt;
        return found->second;
    }

    bool close(HKEY handle) {
        if (findPredefinedRoot(handle))
            return true;
        const std::lock_guard lock(m_mutex);
        return m_keys.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, KeyAddress> m_keys;
    std::uintptr_t m_last = 0x10000;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

// ---------------------------------------------------------------------------------------------
// SQLite access

struct SqliteError {
    int code;
    int systemError;
};

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK)
        throw SqliteError{code, sqlite3_system_errno(db)};
}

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
    bool step() {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            throw SqliteError{code, sqlite3_system_errno(m_db)};
        return false;
    }

    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }

    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return data ? std::string(data, sqlite3_column_bytes(m_statement, column)) : std::string();
    }

    Bytes blob(int column) const {
        const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_statement, column));
        return data ? Bytes(data, data + sqlite3_column_bytes(m_statement, column)) : Bytes();
    }

private:
    void bind(int index, sqlite3_int64 number) {
        check(m_db, sqlite3_bind_int64(m_statement, index, number));
    }
    void bind(int index, std::string_view text) {
        check(m_db, sqlite3_bind_text64(m_statement, index, text.data(), text.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void bind(int index, std::span<const BYTE> data) {
        // A null pointer would bind NULL, not an empty value.
        check(m_db, data.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                 : sqlite3_bind_blob64(m_statement, index, data.data(), data.size(),
                                                       SQLITE_TRANSIENT));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

void execute(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// Keys form a tree below the five predefined roots; values belong to a key. Folded names carry
// the uniqueness and the order, names keep the spelling. A value's id grows with each new value,
// so ordering by id gives the creation order.
constexpr const char* schema = R"sql(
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

constexpr sqlite3_int64 schemaVersion = 1;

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

// Another process may hold the file for a moment: wait for it, but only as long as the user's
// action allows.
int waitForOtherProcess(void*, int) {
    return SettingsAction::waitForLock() ? 1 : 0;
}

// One connection, used for one transaction.
class Store {
public:
    Store(const fs::path& file, int openFlags) {
        const int code = sqlite3_open_v2(file.c_str(), &m_db, openFlags, nullptr);
        if (code != SQLITE_OK) {
            const SqliteError error{code, sqlite3_system_errno(m_db)};
            sqlite3_close(m_db);
            throw error;
        }
        sqlite3_busy_handler(m_db, waitForOtherProcess, nullptr);
    }
    // Closing without COMMIT rolls back whatever the transaction did.
    ~Store() { sqlite3_close(m_db); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void begin(const char* sql) { execute(m_db, sql); }
    void commit() { execute(m_db, "COMMIT"); }

    // The schema comes with the first write; user_version tells that it is there. A store that
    // claims it but lacks the tables would fail every write, so it counts as damaged.
    void ensureSchema() {
        Statement version(m_db, "PRAGMA user_version");
        if (version.step() && version.integer(0) >= schemaVersion) {
            if (!hasTables())
                throw SqliteError{SQLITE_CORRUPT, 0};
            return;
        }
        execute(m_db, schema);
        for (const PredefinedRoot& root : predefinedRoots) {
            Statement(m_db,
                      "INSERT OR IGNORE INTO registry_keys (id, name, folded) VALUES (?, ?, ?)",
                      root.id, std::string_view(root.name), std::string_view(root.name))
                .step();
        }
        execute(m_db, ("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str());
    }

    // A key missing down to the handle's own, or the handle's own in another row, is a deleted
    // key; below the handle's key, missing is just missing.
    std::optional<KeyId> findKey(const KeyAddress& key) {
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

    std::optional<KeyId> findSubkey(KeyId parent, std::string_view name) {
        Statement query(m_db, "SELECT id FROM registry_keys WHERE parent = ? AND folded = ?",
                        parent, std::string_view(foldName(name)));
        return query.step() ? std::optional(query.integer(0)) : std::nullopt;
    }

    KeyId createSubkey(KeyId parent, std::string_view name) {
        const KeyId id = unusedKeyId();
        Statement(m_db, "INSERT INTO registry_keys (id, parent, name, folded) VALUES (?, ?, ?, ?)",
                  id, parent, name, std::string_view(foldName(name)))
            .step();
        return id;
    }

    // A random row number, unlike the next free one, is not handed out again to a key created
    // after a delete, so a handle to the deleted key cannot reach the new one. One that a key
    // holds already, however unlikely, is drawn again.
    KeyId unusedKeyId() {
        for (;;) {
            Statement draw(m_db, "SELECT random() & 0x7FFFFFFFFFFFFFFF");
            draw.step();
            const KeyId id = draw.integer(0);
            if (!Statement(m_db, "SELECT 1 FROM registry_keys WHERE id = ?", id).step())
                return id;
        }
    }

    bool hasSubkeys(KeyId key) {
        return Statement(m_db, "SELECT 1 FROM registry_keys WHERE parent = ? LIMIT 1", key).step();
    }

    void deleteKey(KeyId key) {
        Statement(m_db, "DELETE FROM registry_values WHERE key = ?", key).step();
        Statement(m_db, "DELETE FROM registry_keys WHERE id = ?", key).step();
    }

    std::optional<std::string> subkeyNameAt(KeyId key, DWORD index) {
        Statement query(m_db,
                        "SELECT name FROM registry_keys WHERE parent = ? ORDER BY folded "
                        "LIMIT 1 OFFSET ?",
                        key, sqlite3_int64(index));
        return query.step() ? std::optional(query.text(0)) : std::nullopt;
    }

    // SQLite tells a blob's length without reading it, so findValue and valueAt read the data
    // only when it fits into the caller's buffer of `room` bytes (none: -1).
    std::optional<StoredValue> findValue(KeyId key, std::string_view name, sqlite3_int64 room) {
        Statement query(m_db,
                        "SELECT name, type, CASE WHEN length(data) <= ? THEN data END, "
                        "length(data) FROM registry_values WHERE key = ? AND folded = ?",
                        room, key, std::string_view(foldName(name)));
        return query.step() ? std::optional(storedValue(query)) : std::nullopt;
    }

    std::optional<StoredValue> valueAt(KeyId key, DWORD index, sqlite3_int64 room) {
        Statement query(m_db,
                        "SELECT name, type, CASE WHEN length(data) <= ? THEN data END, "
                        "length(data) FROM registry_values WHERE key = ? ORDER BY id LIMIT 1 "
                        "OFFSET ?",
                        room, key, sqlite3_int64(index));
        return query.step() ? std::optional(storedValue(query)) : std::nullopt;
    }

    // An existing value keeps its name's spelling and its place in the creation order.
    void setValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data) {
        Statement(
            m_db,
            "INSERT INTO registry_values (key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
            key, name, std::string_view(foldName(name)), sqlite3_int64(type), data)
            .step();
    }

    bool deleteValue(KeyId key, std::string_view name) {
        Statement(m_db, "DELETE FROM registry_values WHERE key = ? AND folded = ?", key,
                  std::string_view(foldName(name)))
            .step();
        return sqlite3_changes(m_db) == 1;
    }

    KeyInfo keyInfo(KeyId key) {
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
                         "coalesce(max(length(data)), 0) FROM registry_values WHERE key = ?",
                         key);
        values.step();
        info.values = static_cast<DWORD>(values.integer(0));
        info.longestValueName = static_cast<DWORD>(values.integer(1));
        info.longestData = static_cast<DWORD>(values.integer(2));
        return info;
    }

private:
    static StoredValue storedValue(const Statement& row) {
        return {row.text(0), static_cast<DWORD>(row.integer(1)), row.blob(2),
                static_cast<DWORD>(row.integer(3))};
    }

    bool hasTables() {
        Statement tables(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                               "AND name IN ('registry_keys', 'registry_values')");
        return tables.step() && tables.integer(0) == 2;
    }

    sqlite3* m_db = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Where the store lives and what happens when it cannot be used

std::optional<fs::path> configDirectory() {
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && fs::path(config).is_absolute())
        return fs::path(config);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home)
        return std::nullopt;
    return fs::path(home) / ".config";
}

std::optional<fs::path> storeFile() {
    const std::optional<fs::path> config = configDirectory();
    if (!config)
        return std::nullopt;
    return *config / "veltrano-helper" / "registry.sqlite3";
}

bool isDamage(const SqliteError& error) {
    const int primary = error.code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's text for the code, and the system's error behind it when there is one.
std::string describe(const SqliteError& error) {
    std::string text = sqlite3_errstr(error.code);
    if (error.systemError != 0)
        text += std::string(" (") + std::strerror(error.systemError) + ")";
    return text;
}

// A store that is not there yet is no failure: it reads as empty until the first write.
void logReadFailure(const fs::path& file, const SqliteError& error) {
    std::error_code ignored;
    if ((error.code & 0xFF) != SQLITE_CANTOPEN || fs::exists(file, ignored))
        storeLog("Could not read the settings store " + file.string() + ": " + describe(error));
}

bool isPermissionError(int systemError) {
    return systemError == EACCES || systemError == EPERM || systemError == EROFS;
}

std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Which file a path leads to: two processes that meet a damaged store at once must not take
// the fresh store that one of them has started for the damaged one.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileAt(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

// The folder's lock, taken by whoever sets a store aside, so that checking which file is there
// and moving it are one step. It is held only for a moment; waiting for it draws on the action's
// allowance like any other lock.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || !SettingsAction::waitForLock())
                release();
        }
    }
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
};

// Keeps a damaged store for whoever wants to rescue it, with its journal, so that the journal is
// never applied to the fresh store that takes its place. Only the file found damaged is moved.
void setDamagedStoreAside(const fs::path& file, FileId damaged) {
    const FolderLock lock(file.parent_path());
    if (!lock.held() || fileAt(file) != damaged)
        return;
    std::error_code ignored;
    fs::path aside = file;
    aside += ".damaged-" + utcTimestamp();
    for (int suffix = 2; fs::exists(aside, ignored); ++suffix) {
        aside = file;
        aside += ".damaged-" + utcTimestamp() + "-" + std::to_string(suffix);
    }
    fs::path journal = file;
    journal += "-journal";
    fs::path asideJournal = aside;
    asideJournal += "-journal";
    fs::rename(file, aside, ignored);
    fs::rename(journal, asideJournal, ignored);
    storeLog("The settings store " + file.string() + " is damaged; set aside as " + aside.string() +
             " and started afresh");
}

// Creates the folder and its missing parents for the owner only, as the XDG rules ask for
// configuration folders; 0 or the system's error.
int createPrivateFolder(const fs::path& folder) {
    std::error_code ignored;
    if (folder.empty() || folder == folder.parent_path() || fs::is_directory(folder, ignored))
        return 0;
    if (const int error = createPrivateFolder(folder.parent_path()))
        return error;
    if (::mkdir(folder.c_str(), 0700) != 0 &&
        !(errno == EEXIST && fs::is_directory(folder, ignored)))
        return errno;
    return 0;
}

// Leaves the owner's own rights alone, so a store marked read-only stays so.
void makePrivate(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(path.c_str(), status.st_mode & 0700);
}

// Makes the store's folder and file ready for a write, both for the owner only: SQLite would
// create the file readable by all. Tells which file is there; 0 or the system's error.
int preparePrivateStore(const fs::path& file, FileId& found) {
    if (const int error = createPrivateFolder(file.parent_path()))
        return error;
    makePrivate(file.parent_path());
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    struct stat status {};
    const int error = ::fstat(fd, &status) == 0 ? 0 : errno;
    ::close(fd);
    found = FileId{status.st_dev, status.st_ino};
    makePrivate(file);
    return error;
}

// The kernel lets root write anywhere; a store or folder without any write permission bit is
// still treated as read-only, so marking it so protects it from everyone.
bool markedReadOnly(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

LONG writeErrorCode(const SqliteError& error) {
    switch (error.code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
        return isPermissionError(error.systemError) ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    default:
        return ERROR_CANTWRITE;
    }
}

// Runs a read in one transaction. A missing, unreadable or damaged store reads as an empty one,
// so the caller's key is simply not found.
template <typename Result, typename Read>
Result readKey(const KeyAddress& key, Result fallback, Read read) {
    const std::optional<fs::path> file = storeFile();
    if (!file)
        return fallback;
    // Joins the action open on this thread; without one, the call is an action of its own.
    const SettingsAction call;
    try {
        // Read-write without create: a store is never created by a read, but a journal left by a
        // writer that died must be rolled back before the data can be read.
        Store store(*file, SQLITE_OPEN_READWRITE);
        store.begin("BEGIN");
        const std::optional<KeyId> id = store.findKey(key);
        if (!id)
            return fallback;
        Result result = read(store, *id);
        store.commit();
        return result;
    } catch (const SqliteError& failure) {
        logReadFailure(*file, failure);
        return fallback;
    }
}

std::optional<KeyId> existingKey(const KeyAddress& key) {
    if (key.isRoot())
        return key.root;
    return readKey(key, std::optional<KeyId>(), [](Store&, KeyId id) { return std::optional(id); });
}

enum class WhenAbsent { createStore, leaveAbsent };

// Runs a write in one transaction that is committed only when the write answers success.
LONG writeStore(WhenAbsent whenAbsent, const std::function<LONG(Store&)>& write) {
    const std::optional<fs::path> file = storeFile();
    if (!file)
        return ERROR_CANTOPEN;
    std::error_code error;
    const bool exists = fs::exists(*file, error);
    if (!exists && whenAbsent == WhenAbsent::leaveAbsent)
        return ERROR_FILE_NOT_FOUND;
    if (markedReadOnly(*file) || markedReadOnly(file->parent_path()))
        return ERROR_ACCESS_DENIED;
    FileId found{};
    if (const int systemError = preparePrivateStore(*file, found))
        return isPermissionError(systemError) ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    const SettingsAction call;
    std::optional<FileId> opened;
    try {
        Store store(*file, SQLITE_OPEN_READWRITE);
        // Known only when the path did not change while SQLite opened it.
        if (fileAt(*file) == found)
            opened = found;
        // IMMEDIATE takes the write lock now, so two writers queue instead of failing later on a
        // lock upgrade.
        store.begin("BEGIN IMMEDIATE");
        store.ensureSchema();
        const LONG result = write(store);
        if (result == ERROR_SUCCESS)
            store.commit();
        return result;
    } catch (const SqliteError& failure) {
        storeLog("Could not write the settings store " + file->string() + ": " + describe(failure));
        if (isDamage(failure) && opened)
            setDamagedStoreAside(*file, *opened);
        return writeErrorCode(failure);
    }
}

LONG writeKey(const KeyAddress& key, const std::function<LONG(Store&, KeyId)>& write) {
    return writeStore(WhenAbsent::createStore, [&](Store& store) {
        const std::optional<KeyId> id = store.findKey(key);
        return id ? write(store, *id) : ERROR_KEY_DELETED;
    });
}

// ---------------------------------------------------------------------------------------------
// Copying answers into the caller's buffers

// Copies a name with its terminator when the buffer holds both.
bool copyName(const std::string& name, LPSTR buffer, DWORD bufferSize) {
    if (!buffer || name.size() + 1 > bufferSize)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

// The Win32 contract for a data buffer: no buffer asks for the size only, a short buffer answers
// ERROR_MORE_DATA, and either way the size comes back.
LONG copyData(const StoredValue& value, LPBYTE buffer, LPDWORD size) {
    if (!size)
        return ERROR_SUCCESS;
    const DWORD available = *size;
    *size = value.size;
    if (!buffer)
        return ERROR_SUCCESS;
    if (value.size > available)
        return ERROR_MORE_DATA;
    std::copy(value.data.begin(), value.data.end(), buffer);
    return ERROR_SUCCESS;
}

// The bytes a caller's data buffer holds; -1 when there is none, so the data is not read.
sqlite3_int64 bufferRoom(LPBYTE buffer, LPDWORD size) {
    return buffer && size ? sqlite3_int64(*size) : -1;
}

void setIfGiven(LPDWORD target, DWORD value) {
    if (target)
        *target = value;
}

// Windows matches variable names whatever their case; of several such variables here, the one
// spelled exactly as asked wins, else the first. A name ends at the first "=" after its first
// character (Windows keeps names such as "=C:"), so getenv, which would take "A=B" to find the
// variable A valued "B=...", is not used.
const char* environmentValue(const std::string& name) {
    const std::string folded = foldName(name);
    const char* firstFolded = nullptr;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const size_t equals = variable.find('=', 1);
        if (equals == std::string_view::npos)
            continue;
        const std::string_view variableName = variable.substr(0, equals);
        if (variableName == name)
            return *entry + equals + 1;
        if (!firstFolded && foldName(variableName) == folded)
            firstFolded = *entry + equals + 1;
    }
    return firstFolded;
}

std::string expandEnvironment(std::string_view text) {
    std::string expanded;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('%', position);
        const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            expanded += text.substr(position);
            break;
        }
        expanded += text.substr(position, open - position);
        const std::string name(text.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : environmentValue(name);
        expanded += value ? std::string_view(value) : text.substr(open, close - open + 1);
        position = close + 1;
    }
    return expanded;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The functions of winreg.h

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) try {
    const std::optional<KeyAddress> parent = handles().find(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    const std::optional<std::vector<std::string>> path = splitPath(lpSubKey);
    if (!path)
        return ERROR_BAD_PATHNAME;
    const KeyAddress key = parent->below(*path, samDesired);
    if (!withinKeyLimits(key.path))
        return ERROR_INVALID_PARAMETER;
    const std::optional<KeyId> id = existingKey(key);
    if (!id)
        return ERROR_FILE_NOT_FOUND;
    *phkResult = handles().open(key.pinnedTo(*id));
    return ERROR_SUCCESS;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) try {
    const std::optional<KeyAddress> parent = handles().find(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    const std::optional<std::vector<std::string>> path = splitPath(lpSubKey);
    if (!path)
        return ERROR_BAD_PATHNAME;
    const KeyAddress key = parent->below(*path, samDesired);
    if (!withinKeyLimits(key.path))
        return ERROR_INVALID_PARAMETER;

    // Opening an existing key writes nothing, so it works on a read-only or absent store too.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    std::optional<KeyId> id = existingKey(key);
    if (!id) {
        if (!parent->allows(KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        const LONG result = writeKey(*parent, [&](Store& store, KeyId parentId) {
            id = parentId;
            for (const std::string& name : *path) {
                const std::optional<KeyId> existing = store.findSubkey(*id, name);
                if (!existing)
                    disposition = REG_CREATED_NEW_KEY;
                id = existing ? *existing : store.createSubkey(*id, name);
            }
            return ERROR_SUCCESS;
        });
        if (result != ERROR_SUCCESS)
            return result;
    }
    *phkResult = handles().open(key.pinnedTo(*id));
    setIfGiven(lpdwDisposition, disposition);
    return ERROR_SUCCESS;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    // A size query starts from 0, as in Wine, whatever it then answers; a buffer's size is kept.
    if (!lpData)
        setIfGiven(lpcbData, 0);
    const std::optional<StoredValue> value =
        readKey(*key, std::optional<StoredValue>(), [&](Store& store, KeyId id) {
            return store.findValue(id, nameOrDefault(lpValueName), bufferRoom(lpData, lpcbData));
        });
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    setIfGiven(lpType, value->type);
    return copyData(*value, lpData, lpcbData);
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if ((!lpData && cbData > 0) || utf16Length(nameOrDefault(lpValueName)) > longestValueName)
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const std::span<const BYTE> data(lpData, lpData ? cbData : 0);
    const LONG result = writeKey(*key, [&](Store& store, KeyId id) {
        store.setValue(id, nameOrDefault(lpValueName), dwType, data);
        return ERROR_SUCCESS;
    });
    // A store that cannot be written still tells that the key is deleted (existingKey throws).
    if (result == ERROR_ACCESS_DENIED)
        existingKey(*key);
    return result;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegCloseKey(HKEY hKey) {
    return handles().close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    if (!findPredefinedRoot(hKey))
        return ERROR_INVALID_HANDLE;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // There is no remote registry to reach from here.
    if (lpMachineName && *lpMachineName)
        return ERROR_BAD_NETPATH;
    *phkResult = hKey;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) try {
    const std::optional<KeyAddress> parent = handles().find(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    const std::optional<std::vector<std::string>> path = splitPath(lpSubKey);
    if (!path)
        return ERROR_BAD_PATHNAME;
    const KeyAddress key = parent->below(*path, KEY_ALL_ACCESS);
    if (!withinKeyLimits(key.path))
        return ERROR_INVALID_PARAMETER;
    if (key.isRoot())
        return ERROR_ACCESS_DENIED;
    const LONG result = writeStore(WhenAbsent::leaveAbsent, [&](Store& store) {
        const std::optional<KeyId> id = store.findKey(key);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        if (store.hasSubkeys(*id))
            return ERROR_ACCESS_DENIED;
        store.deleteKey(*id);
        return ERROR_SUCCESS;
    });
    // A store that cannot be written still tells that there is nothing to delete.
    return result == ERROR_ACCESS_DENIED && !existingKey(key) ? ERROR_FILE_NOT_FOUND : result;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->allows(KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const LONG result = writeStore(WhenAbsent::leaveAbsent, [&](Store& store) {
        const std::optional<KeyId> id = store.findKey(*key);
        const bool deleted = id && store.deleteValue(*id, nameOrDefault(lpValueName));
        return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (result != ERROR_ACCESS_DENIED)
        return result;
    // A store that cannot be written still tells that there is nothing to delete.
    const bool exists = readKey(*key, false, [&](Store& store, KeyId id) {
        return store.findValue(id, nameOrDefault(lpValueName), -1).has_value();
    });
    return exists ? result : ERROR_FILE_NOT_FOUND;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const KeyInfo info =
        readKey(*key, KeyInfo(), [](Store& store, KeyId id) { return store.keyInfo(id); });
    // Keys here have no class; its name is empty.
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = '\0';
    setIfGiven(lpcchClass, 0);
    setIfGiven(lpcSubKeys, info.subkeys);
    setIfGiven(lpcbMaxSubKeyLen, info.longestSubkeyName);
    setIfGiven(lpcbMaxClassLen, 0);
    setIfGiven(lpcValues, info.values);
    setIfGiven(lpcbMaxValueNameLen, info.longestValueName);
    setIfGiven(lpcbMaxValueLen, info.longestData);
    setIfGiven(lpcbSecurityDescriptor, 0);
    return ERROR_SUCCESS;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const std::optional<StoredValue> value =
        readKey(*key, std::optional<StoredValue>(), [&](Store& store, KeyId id) {
            return store.valueAt(id, dwIndex, bufferRoom(lpData, lpcbData));
        });
    if (!value)
        return ERROR_NO_MORE_ITEMS;
    if (!copyName(value->name, lpValueName, *lpcchValueName))
        return ERROR_MORE_DATA;
    setIfGiven(lpType, value->type);
    const LONG result = copyData(*value, lpData, lpcbData);
    if (result == ERROR_SUCCESS)
        *lpcchValueName = static_cast<DWORD>(value->name.size());
    return result;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) try {
    const std::optional<KeyAddress> key = handles().find(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!lpName)
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    const std::optional<std::string> name =
        readKey(*key, std::optional<std::string>(),
                [&](Store& store, KeyId id) { return store.subkeyNameAt(id, dwIndex); });
    if (!name)
        return ERROR_NO_MORE_ITEMS;
    return copyName(*name, lpName, cchName) ? ERROR_SUCCESS : ERROR_MORE_DATA;
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
    const std::string expanded = expandEnvironment(nameOrDefault(lpSrc));
    const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (lpDst && nSize >= needed)
        std::memcpy(lpDst, expanded.c_str(), needed);
    return needed;
}

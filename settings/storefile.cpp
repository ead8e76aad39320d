#include "settings/storefile.h"

#include "settings/settingsaction.h"
#include "settings/storelog.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registrystore {

namespace {

namespace fs = std::filesystem;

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
    // snprintf rather than strftime: the fortified build checks its copy into the buffer.
    std::array<char, 80> text{}; // room for any int in every field
    std::snprintf(text.data(), text.size(), "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text.data();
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

} // namespace

bool readStoreKey(const KeyAddress& key, const std::function<void(StoreConnection&, KeyId)>& read) {
    const std::optional<fs::path> file = storeFile();
    if (!file)
        return false;
    // Joins the action open on this thread; without one, the call is an action of its own.
    const SettingsAction call;
    if (SettingsAction::stopped())
        return false;
    try {
        // Read-write without create: a store is never created by a read, but a journal left by a
        // writer that died must be rolled back before the data can be read.
        StoreConnection store(*file, SQLITE_OPEN_READWRITE);
        store.begin("BEGIN");
        if (!store.hasSchema())
            return false;
        const std::optional<KeyId> id = store.findKey(key);
        if (!id)
            return false;
        read(store, *id);
        store.commit();
        return true;
    } catch (const SqliteError& failure) {
        logReadFailure(*file, failure);
        return false;
    }
}

std::optional<KeyId> existingKey(const KeyAddress& key) {
    if (key.isRoot())
        return key.root;
    return readKey(key, std::optional<KeyId>(),
                   [](StoreConnection&, KeyId id) { return std::optional(id); });
}

LONG writeStore(WhenAbsent whenAbsent, const std::function<LONG(StoreConnection&)>& write) {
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
    if (SettingsAction::stopped())
        return ERROR_CANTWRITE;
    std::optional<FileId> opened;
    try {
        StoreConnection store(*file, SQLITE_OPEN_READWRITE);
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

LONG writeKey(const KeyAddress& key, const std::function<LONG(StoreConnection&, KeyId)>& write) {
    return writeStore(WhenAbsent::createStore, [&](StoreConnection& store) {
        const std::optional<KeyId> id = store.findKey(key);
        return id ? write(store, *id) : ERROR_KEY_DELETED;
    });
}

} // namespace registrystore

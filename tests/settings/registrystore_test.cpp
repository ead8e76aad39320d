// What only our registry store does, off Windows: the limits it holds to past what Wine enforces,
// and its file: where it lives, who may read it, and what happens when other processes share it,
// hold it, die while writing to it or find it damaged.

#include "settings/settingsaction.h"
#include "settings/storelog.h"
#include "settings/winreg.h"
#include "tests/settings/rawregistry.h"
#include "tests/support/plantedstore.h"
#include "tests/support/storeholder.h"
#include "tests/support/storelogcapture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The documented limits and the environment, past what Wine enforces

// Past what Wine enforces: a 256-character key name, the 513th level, and names counted in
// characters (UTF-16 units) of their UTF-8 text, as Windows counts the code page's text.
TEST_F(RegistryTest, theStoreHoldsToTheDocumentedLimitsInCharacters) {
    const auto repeated = [](std::string_view text, size_t times) {
        std::string result;
        for (size_t i = 0; i < times; ++i)
            result += text;
        return result;
    };
    struct Case {
        std::string name;
        LONG result;
    };
    const Case keys[] = {
        {std::string(256, 'k'), ERROR_INVALID_PARAMETER},
        {repeated("\xC3\xA4", 255), ERROR_SUCCESS},
        {repeated("\xC3\xA4", 256), ERROR_INVALID_PARAMETER},
        {repeated("\xF0\x9F\x98\x80", 127), ERROR_SUCCESS}, // 254 units
        {repeated("\xF0\x9F\x98\x80", 128), ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(c.name.size());
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(m_key, c.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  c.result);
        if (c.result == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    EXPECT_EQ(setValue(m_key, repeated("\xC3\xA4", 16383).c_str(), REG_BINARY, {}), ERROR_SUCCESS);
    EXPECT_EQ(setValue(m_key, repeated("\xC3\xA4", 16384).c_str(), REG_BINARY, {}),
              ERROR_INVALID_PARAMETER);

    // 512 levels below the root, counting the three of Software\VeltranoStoreTests\<test>.
    const std::string deepest = repeated("d\\", 512 - 3);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(m_key, deepest.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(m_key, (deepest + "d").c_str(), 0, KEY_READ, &key),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(m_key, (deepest + "d").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(keyInfo(m_key).subkeys, 2u) << "only the accepted key names";
}

// Only one spelling can exist in a Windows environment; here both can, and each finds itself.
TEST(ExpandEnvironmentStrings, ofTwoSpellingsTheExactOneWins) {
    setEnvironment("VELTRANO_TEST_CASE", "upper");
    setEnvironment("veltrano_test_case", "lower");
    EXPECT_EQ(expanded("%VELTRANO_TEST_CASE%"), "upper");
    EXPECT_EQ(expanded("%veltrano_test_case%"), "lower");
    EXPECT_NE(expanded("%Veltrano_Test_Case%"), "%Veltrano_Test_Case%");
    unsetenv("VELTRANO_TEST_CASE");
    unsetenv("veltrano_test_case");
}

// A size query, or a buffer too small, asks SQLite for the length only: the data stays unread.
// So does an enumeration that asks for names or sizes.
TEST_F(RegistryTest, aSizeQueryLeavesTheDataUnread) {
    const ByteArray large(16 << 20, 0x5A);
    ASSERT_EQ(setValue(m_key, "large", REG_BINARY, large), ERROR_SUCCESS);
    sqlite3_memory_highwater(1);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(m_key, "large", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, large.size());
    BYTE small[16];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(m_key, "large", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, large.size());
    char name[8];
    DWORD length = sizeof name;
    size = 0;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, large.size());
    length = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_LT(sqlite3_memory_highwater(0), sqlite3_int64(large.size() / 4));

    EXPECT_EQ(queryValue(m_key, "large").data, large);
}

// ---------------------------------------------------------------------------------------------
// The store's file

constexpr const char* kFileTestKey = "Software\\VeltranoStoreFile";

LONG writeText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return created;
    const LONG result = setValue(key, name, REG_BINARY, bytesOf(text));
    RegCloseKey(key);
    return result;
}

QueriedValue readValue(const char* name) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return {opened, REG_NONE, {}};
    QueriedValue value = queryValue(key, name);
    RegCloseKey(key);
    return value;
}

std::string fileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replaceFile(const fs::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
}

// A forked child that runs work and exits with 0 when it succeeds. A child the test has not
// waited for, because an assertion ended the test first, is killed and reaped on the way out, so
// that none goes on writing behind the test.
class Child {
public:
    template <typename Work>
    explicit Child(Work work)
        : m_pid(fork()) {
        if (m_pid == 0)
            _exit(work() ? 0 : 1);
    }
    Child(Child&& other) noexcept
        : m_pid(std::exchange(other.m_pid, -1)) {}
    Child& operator=(Child&&) = delete;
    ~Child() { kill(); }

    pid_t pid() const { return m_pid; }

    // Waits for the child and tells whether it exited with status 0.
    bool succeeded() {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const bool exited = waitpid(std::exchange(m_pid, -1), &status, 0) > 0;
        return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // False once the child has ended; it is then reaped.
    bool running() {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, nullptr, WNOHANG) == 0)
            return true;
        m_pid = -1;
        return false;
    }

    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        waitpid(std::exchange(m_pid, -1), nullptr, 0);
    }

private:
    pid_t m_pid;
};

// Each test gets a configuration folder of its own, so that it sees the store's file from its
// very first write.
class StoreFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_savedHome = std::getenv("HOME");
        m_savedConfig = std::getenv("XDG_CONFIG_HOME");
        m_config =
            fs::path(m_savedHome) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_config);
        setEnvironment("XDG_CONFIG_HOME", m_config.c_str());
    }
    void TearDown() override {
        setEnvironment("HOME", m_savedHome.c_str());
        setEnvironment("XDG_CONFIG_HOME", m_savedConfig.c_str());
        // Leaves the folder removable by the test main, also after a failed read-only test.
        std::error_code ignored;
        fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path folder() const { return m_config / "veltrano-helper"; }
    fs::path store() const { return folder() / "registry.sqlite3"; }

    std::vector<fs::path> setAside() const {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
            if (entry.path().filename().string().starts_with("registry.sqlite3.damaged-"))
                files.push_back(entry.path());
        }
        return files;
    }

    fs::path m_config;
    std::string m_savedHome;
    std::string m_savedConfig;
};

// Keys get random rows; a forked child must not draw the same numbers as its parent.
TEST_F(StoreFileTest, keysCreatedByAForkedChildAndItsParentGetRowsOfTheirOwn) {
    const auto createKeys = [](const std::string& prefix) {
        for (int i = 0; i < 10; ++i) {
            HKEY key = nullptr;
            const std::string path = std::string(kFileTestKey) + "\\" + prefix + std::to_string(i);
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) != ERROR_SUCCESS)
                return false;
            RegCloseKey(key);
        }
        return true;
    };
    ASSERT_TRUE(createKeys("before"));
    EXPECT_TRUE(Child([&] { return createKeys("child"); }).succeeded());
    EXPECT_TRUE(createKeys("parent"));
}

// The row number a new key draws first once SQLite's generator is given the seed.
sqlite3_int64 firstDrawnRow(int seed) {
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, seed, nullptr);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_int64 row = 0;
    sqlite3_exec(
        db, "SELECT random() & 0x7FFFFFFFFFFFFFFF",
        [](void* out, int, char** columns, char**) {
            *static_cast<sqlite3_int64*>(out) = std::stoll(columns[0]);
            return 0;
        },
        &row, nullptr);
    sqlite3_close(db);
    return row;
}

// A new key's random row may be one that another key holds already: it then gets another.
TEST_F(StoreFileTest, aNewKeyWhoseRandomRowIsTakenGetsAnother) {
    ASSERT_EQ(writeText("planted", "kept"), ERROR_SUCCESS);
    constexpr int seed = 4242;
    // The key that holds the value moves, with it, to the row the next new key draws.
    const sqlite3_int64 taken = firstDrawnRow(seed);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store().c_str(), &db), SQLITE_OK);
    const std::string move = "UPDATE registry_values SET key = " + std::to_string(taken) +
                             " WHERE key = (SELECT id FROM registry_keys WHERE name = "
                             "'VeltranoStoreFile'); UPDATE registry_keys SET id = " +
                             std::to_string(taken) + " WHERE name = 'VeltranoStoreFile'";
    ASSERT_EQ(sqlite3_exec(db, move.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    HKEY key = nullptr;
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, seed, nullptr);
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Drawn", 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 0, nullptr);
    ASSERT_EQ(created, ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(readValue("planted").data, bytesOf("kept"));
}

TEST_F(StoreFileTest, readsNeverCreateTheStoreTheFirstWriteDoes) {
    HKEY key = nullptr;
    char name[16];
    DWORD subkeys = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(queryValue(HKEY_CURRENT_USER, "x").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegEnumKeyA(HKEY_CURRENT_USER, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegQueryInfoKeyA(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subkeys, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "x"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(createKey(HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(fs::exists(folder()));

    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_regular_file(store()));
}

TEST_F(StoreFileTest, theStoreLivesInTheConfigFolderOrUnderHomeWithoutOne) {
    const fs::path home = m_config / "home";
    setEnvironment("HOME", home.c_str());
    struct Case {
        const char* configHome;
        fs::path store;
    };
    const Case cases[] = {
        {nullptr, home / ".config/veltrano-helper/registry.sqlite3"},
        {"relative/is/ignored", home / ".config/veltrano-helper/registry.sqlite3"},
        {"", home / ".config/veltrano-helper/registry.sqlite3"},
        {m_config.c_str(), store()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configHome ? c.configHome : "unset");
        fs::remove_all(home);
        if (c.configHome)
            setEnvironment("XDG_CONFIG_HOME", c.configHome);
        else
            unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
        EXPECT_TRUE(fs::is_regular_file(c.store));
    }
}

TEST_F(StoreFileTest, aValueWrittenByOneProcessIsReadByAnother) {
    ASSERT_TRUE(Child([] { return writeText("child", "from child") == 0; }).succeeded());
    EXPECT_EQ(readValue("child").data, bytesOf("from child"));

    ASSERT_EQ(writeText("parent", "from parent"), ERROR_SUCCESS);
    EXPECT_TRUE(
        Child([] { return readValue("parent").data == bytesOf("from parent"); }).succeeded());
}

TEST_F(StoreFileTest, twoProcessesWritingAtOnceLoseNothing) {
    constexpr int valuesPerProcess = 1000;
    const auto valueName = [](int process, int index) {
        return "p" + std::to_string(process) + "-" + std::to_string(index);
    };
    // Both children wait on the pipe, so that they start writing together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<Child> children;
    for (int process = 0; process < 2; ++process) {
        children.emplace_back([&, process] {
            close(start[1]);
            char ignored;
            if (read(start[0], &ignored, 1) < 0)
                return false;
            const SettingsAction patient(kPatientWriter);
            for (int i = 0; i < valuesPerProcess; ++i) {
                const std::string name = valueName(process, i);
                if (writeText(name.c_str(), name) != ERROR_SUCCESS)
                    return false;
            }
            return true;
        });
    }
    close(start[0]);
    close(start[1]);
    for (Child& child : children)
        EXPECT_TRUE(child.succeeded());

    for (int process = 0; process < 2; ++process) {
        for (int i = 0; i < valuesPerProcess; ++i) {
            const std::string name = valueName(process, i);
            ASSERT_EQ(readValue(name.c_str()).data, bytesOf(name)) << name;
        }
    }
}

TEST_F(StoreFileTest, aWriterKilledMidWriteLeavesWholeValuesOnly) {
    // Values large enough that a write spans many pages, so the kill lands inside one.
    constexpr size_t valueSize = 256 * 1024;
    const auto contentFor = [](int index) {
        return std::string(valueSize, static_cast<char>('a' + index % 26));
    };
    ASSERT_EQ(writeText("seed", "x"), ERROR_SUCCESS);
    Child writer([&] {
        for (int i = 0;; ++i) {
            if (writeText(std::to_string(i).c_str(), contentFor(i)) != ERROR_SUCCESS)
                return false;
        }
    });

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    while (values < 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(writer.running()) << "the writer stopped by itself";
    }
    writer.kill();

    for (const std::string& name : valueNames(key)) {
        if (name == "seed")
            continue;
        SCOPED_TRACE(name);
        const QueriedValue value = queryValue(key, name.c_str());
        EXPECT_EQ(value.data, bytesOf(contentFor(std::stoi(name))));
    }
    RegCloseKey(key);
    EXPECT_EQ(writeText("after", "still writable"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("after").data, bytesOf("still writable"));
}

// Damage done to a healthy store, by a failing disk or by someone else's program.
struct Damage {
    const char* what;
    void (*damage)(const fs::path& store);
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.what;
}

// Keeps the first bytes of the healthy file and overwrites the rest.
template <size_t keptBytes> void overwriteAfter(const fs::path& store) {
    std::string damaged = fileContents(store).substr(0, keptBytes);
    damaged.resize(fileContents(store).size(), '\x5A');
    replaceFile(store, damaged);
}

// SQL planted into the file: whatever is not exactly the schema this version creates.
template <const std::string* sql> void plant(const fs::path& store) {
    plantInStore(store, *sql);
}

const std::string kOtherTable = "CREATE TABLE notes (text TEXT)";
const std::string kOtherIndex = "CREATE INDEX by_name ON registry_values (name)";
const std::string kNewerVersion = "PRAGMA user_version = 2";
// SQL far longer than ours, which SQLite would take long to parse before anything could be checked.
const std::string kLongView = [] {
    std::string sql = "CREATE VIEW long AS SELECT 1 WHERE 1 IN (1";
    for (int item = 0; item < 200000; ++item)
        sql += ",1";
    return sql + ")";
}();
const std::string kValuesWithoutTheirIndex =
    "DROP TABLE registry_values; CREATE TABLE registry_values (id INTEGER PRIMARY KEY, "
    "key INTEGER NOT NULL REFERENCES registry_keys (id), name TEXT NOT NULL, folded TEXT NOT "
    "NULL, type INTEGER NOT NULL, data BLOB NOT NULL)";

class DamagedStoreTest : public StoreFileTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, isSetAsideByTheNextWriteAndAFreshStoreFollows) {
    ASSERT_EQ(writeText("old", "before the damage"), ERROR_SUCCESS);
    GetParam().damage(store());
    const std::string damaged = fileContents(store());

    EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND) << "reads as an empty store";
    EXPECT_EQ(fileContents(store()), damaged) << "a read leaves the file alone";

    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    EXPECT_FALSE(fs::exists(store()));
    const std::vector<fs::path> aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileContents(aside.front()), damaged);

    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
    EXPECT_EQ(setAside(), aside) << "the damaged file is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    testing::Values(Damage{"NotADatabase", overwriteAfter<0>},
                    Damage{"PagesAfterTheHeader", overwriteAfter<100>},
                    Damage{"KeysAViewOverAnEndlessQuery", plant<&kEndlessKeysView>},
                    Damage{"TriggersRunningAnEndlessQuery", plant<&kEndlessWriteTriggers>},
                    Damage{"ATableOfSomeoneElse", plant<&kOtherTable>},
                    Damage{"AnIndexOfSomeoneElse", plant<&kOtherIndex>},
                    Damage{"ValuesWithoutTheirUniqueIndex", plant<&kValuesWithoutTheirIndex>},
                    Damage{"ANewerSchemaVersion", plant<&kNewerVersion>},
                    Damage{"AViewOfSqlFarLongerThanOurs", plant<&kLongView>}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.what; });

// The fresh store that takes a damaged one's place holds other keys, even under the same names.
TEST_F(StoreFileTest, aHandleOpenedBeforeTheStoreIsSetAsideFindsItsKeyDeleted) {
    ASSERT_EQ(writeText("old", "before the damage"), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    replaceFile(store(), std::string(fs::file_size(store()), 'Z'));
    ASSERT_EQ(writeText("new", "after"), ERROR_BADDB);
    ASSERT_EQ(writeText("new", "after"), ERROR_SUCCESS);

    EXPECT_EQ(queryValue(key, "new").result, ERROR_KEY_DELETED);
    EXPECT_EQ(setValue(key, "new", REG_BINARY, bytesOf("through the old handle")),
              ERROR_KEY_DELETED);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
    RegCloseKey(key);
}

TEST_F(StoreFileTest, aReadOnlyStoreRefusesWritesAndStillReads) {
    ASSERT_EQ(writeText("kept", "as it was"), ERROR_SUCCESS);
    const fs::path store = this->store();
    for (const fs::path& readOnly : {store, folder()}) {
        SCOPED_TRACE(readOnly);
        const fs::perms before = fs::status(readOnly).permissions();
        fs::permissions(readOnly,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);

        EXPECT_EQ(writeText("kept", "changed"), ERROR_ACCESS_DENIED);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        EXPECT_EQ(readValue("kept").data, bytesOf("as it was"));

        // Deleting what is not there answers as if the store could be written.
        HKEY existing = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_ALL_ACCESS, &existing),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(existing, "missing"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteValueA(existing, "kept"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteKeyA(existing, "missing"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kFileTestKey), ERROR_ACCESS_DENIED);
        RegCloseKey(existing);

        fs::permissions(readOnly, before);
    }
}

// A deleted key is deleted whatever the store allows: every call through its handle says so.
TEST_F(StoreFileTest, aHandleToADeletedKeyAnswersKeyDeletedAlsoInAReadOnlyStore) {
    ASSERT_EQ(writeText("kept", "as it was"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    const std::string path = std::string(kFileTestKey) + "\\gone";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &gone, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
    fs::permissions(store(), fs::perms::owner_write, fs::perm_options::remove);

    HKEY child = nullptr;
    EXPECT_EQ(setValue(gone, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(gone, "v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(gone, ""), ERROR_KEY_DELETED);
    EXPECT_EQ(
        RegCreateKeyExA(gone, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_KEY_DELETED);
    fs::permissions(store(), fs::perms::owner_write, fs::perm_options::add);
    RegCloseKey(gone);
}

TEST_F(StoreFileTest, aStoreThatCannotBeOpenedFailsWritesAndReadsAsEmpty) {
    struct Case {
        const char* what;
        fs::path inTheWay;
        bool folder;
    };
    const Case cases[] = {
        {"a file where the folder belongs", folder(), false},
        {"a folder where the store belongs", store(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(c.inTheWay.parent_path());
        if (c.folder)
            fs::create_directory(c.inTheWay);
        else
            replaceFile(c.inTheWay, "in the way");

        EXPECT_EQ(writeText("v", "x"), ERROR_CANTOPEN);
        EXPECT_EQ(readValue("v").result, ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(fs::exists(c.inTheWay)) << "left as it was";
    }
}

// ---------------------------------------------------------------------------------------------
// Another process holding the store, and damage met by two processes at once

// What another program instance changes in the value while it holds the store.
std::string changeOf(const char* name, const std::string& text) {
    return std::string("UPDATE registry_values SET data = CAST('") + text +
           "' AS BLOB) WHERE name = '" + name + "'";
}

TEST_F(StoreFileTest, theCallsOfAnActionGiveUpOnAHeldStoreTogetherAndLoseNothing) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    ASSERT_EQ(writeText("theirs", "old"), ERROR_SUCCESS);
    StoreHolder holder(store(), "BEGIN EXCLUSIVE", changeOf("theirs", "new"));
    ASSERT_TRUE(holder.holding());
    {
        // Alone, each of these calls would wait for the holder as long as an action may.
        const SettingsAction action(std::chrono::milliseconds(200));
        for (int call = 0; call < 10; ++call) {
            EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
            EXPECT_EQ(readValue("kept").result, ERROR_FILE_NOT_FOUND) << "reads as nothing";
        }
    }
    EXPECT_TRUE(holder.letGo()) << "every call gave up while the store was held";

    EXPECT_EQ(readValue("kept").data, bytesOf("as before"));
    EXPECT_EQ(readValue("theirs").data, bytesOf("new"));
    EXPECT_TRUE(setAside().empty()) << "a held store is not a damaged one";
    EXPECT_EQ(writeText("kept", "changed"), ERROR_SUCCESS);
}

TEST_F(StoreFileTest, aCallOutsideAnyActionGivesUpOnAHeldStoreByItself) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    StoreHolder holder(store(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.holding());

    EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("kept").data, bytesOf("as before")) << "a writer's lock lets reads through";
    EXPECT_TRUE(holder.letGo()) << "the call gave up while the store was held";
    EXPECT_EQ(writeText("kept", "changed"), ERROR_SUCCESS);
}

size_t countContaining(const std::vector<std::string>& messages, std::string_view part) {
    return size_t(std::count_if(messages.begin(), messages.end(), [part](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

// Data that someone else's program put into a value as another kind than bytes: text is measured
// by SQLite in characters up to its first NUL, which its bytes would overrun.
TEST_F(StoreFileTest, aValueWhoseDataIsNotBytesReadsAsDamageUntilItIsWrittenAgain) {
    const char* planted[] = {
        "'old' || char(0) || hex(zeroblob(5000))",
        "'\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC'", // three characters, nine bytes
        "12345",
        "1.5",
    };
    for (const char* data : planted) {
        SCOPED_TRACE(data);
        ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
        plantInStore(store(), std::string("UPDATE registry_values SET data = ") + data +
                                  " WHERE name = 'old'");
        StoreLogCapture log;

        EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, "old", nullptr, nullptr, nullptr, &size),
                  ERROR_FILE_NOT_FOUND);
        char name[8];
        DWORD length = sizeof name;
        BYTE small[4];
        size = sizeof small;
        EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, small, &size),
                  ERROR_NO_MORE_ITEMS);
        EXPECT_EQ(keyInfo(key).longestData, 0u) << "the key reads as empty";
        RegCloseKey(key);
        EXPECT_GT(countContaining(log.messages, "malformed"), 0u) << "the log tells";

        EXPECT_EQ(writeText("old", "after"), ERROR_SUCCESS);
        EXPECT_EQ(readValue("old").data, bytesOf("after"));
    }
}

TEST_F(StoreFileTest, aLockGivenUpAndADamagedStoreSetAsideAreReported) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    StoreLogCapture log;
    {
        StoreHolder holder(store(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(holder.holding());
        const SettingsAction action(std::chrono::milliseconds(50));
        for (int call = 0; call < 3; ++call)
            EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
        EXPECT_TRUE(holder.letGo());
    }
    EXPECT_EQ(countContaining(log.messages, "gave up waiting for its lock"), 1u)
        << "once for the action, however many of its calls gave up";

    replaceFile(store(), std::string(fileContents(store()).size(), '\x5A'));
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    const std::vector<fs::path> aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(countContaining(log.messages, "is damaged; set aside as " + aside.front().string()),
              1u);
    for (const std::string& message : log.messages)
        EXPECT_EQ(message.find("as before"), std::string::npos) << "no value in the log";
}

// Leaves a store that claims its schema but has lost its tables.
void dropTables(const fs::path& store) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE registry_values; DROP TABLE registry_keys", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(StoreFileTest, aStoreThatLostItsTablesIsDamagedAndSetAside) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    dropTables(store());

    EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    EXPECT_EQ(setAside().size(), 1u);
    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
}

bool sameFile(const fs::path& one, const fs::path& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the process is seen in a nap, as the store's wait for another process's lock takes
// them, while it has the file open. An open alone may be the glance the store takes at the file
// before SQLite opens it.
bool waitsWithOpen(pid_t process, const fs::path& file) {
    const fs::path proc = "/proc/" + std::to_string(process);
    long call = -1;
    std::ifstream(proc / "syscall") >> call;
    if (call != SYS_nanosleep && call != SYS_clock_nanosleep)
        return false;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(proc / "fd", ignored)) {
        if (sameFile(entry.path(), file))
            return true;
    }
    return false;
}

TEST_F(StoreFileTest, aDamagedStoreAlreadySetAsideByAnotherProcessLeavesTheFreshOneAlone) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    dropTables(store());
    const fs::path damaged = folder() / "registry.sqlite3.damaged-elsewhere";
    StoreHolder holder(store(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.holding());

    // A writer opens the damaged store and waits for the holder before it meets the damage.
    Child writer([] {
        const SettingsAction patient(std::chrono::seconds(60));
        return writeText("late", "lost") == ERROR_BADDB;
    });
    while (writer.running() && !waitsWithOpen(writer.pid(), store()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Meanwhile another process has met the damage too, set the store aside and started anew.
    fs::rename(store(), damaged);
    ASSERT_EQ(writeText("fresh", "kept"), ERROR_SUCCESS);
    EXPECT_TRUE(holder.letGo());
    EXPECT_TRUE(writer.succeeded()) << "the writer met the damage";

    EXPECT_EQ(readValue("fresh").data, bytesOf("kept"));
    EXPECT_EQ(setAside(), std::vector<fs::path>{damaged});
}

TEST_F(StoreFileTest, aStopEndsTheWaitForAHeldStoreAtOnce) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    StoreHolder holder(store(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.holding());

    // As Ctrl+C or SIGTERM reaches a command that waits for the store.
    Child reader([] {
        std::signal(SIGTERM, [](int) { SettingsAction::stopAll(); });
        const SettingsAction patient(std::chrono::seconds(60));
        return readValue("kept").result == ERROR_FILE_NOT_FOUND;
    });
    while (reader.running() && !waitsWithOpen(reader.pid(), store()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(reader.pid(), SIGTERM);

    EXPECT_TRUE(reader.succeeded()) << "the read gave up and read as nothing";
    EXPECT_TRUE(holder.letGo()) << "while the store was still held";
}

// Values added to the test key at once, as another program would.
void addValues(const fs::path& store, int count) {
    plantInStore(store, "WITH RECURSIVE counting(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                        "counting WHERE n < " +
                            std::to_string(count) +
                            ") INSERT INTO registry_values (key, name, folded, type, data) "
                            "SELECT (SELECT id FROM registry_keys WHERE name = "
                            "'VeltranoStoreFile'), 'v' || n, 'V' || n, 3, x'00' FROM counting");
}

DWORD valuesOfTheTestKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kFileTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return values;
}

TEST_F(StoreFileTest, aStatementEndsOnceItsActionHasRunItsAllowance) {
    ASSERT_EQ(writeText("first", "x"), ERROR_SUCCESS);
    addValues(store(), 20000);
    StoreLogCapture log;
    {
        const SettingsAction spent(std::chrono::milliseconds(0));
        EXPECT_EQ(valuesOfTheTestKey(), 0u) << "a stopped count reads as nothing";
    }
    EXPECT_EQ(countContaining(log.messages, "ran longer than this action may wait"), 1u);
    EXPECT_EQ(valuesOfTheTestKey(), 20001u);
}

// A schema too large to load within the action's time is not ours either: it is set aside, not
// paid for again by every later action.
TEST_F(StoreFileTest, aSchemaThatCannotBeLoadedInTheActionsTimeIsDamage) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    std::string views;
    for (int view = 0; view < 3000; ++view)
        views += "CREATE VIEW v" + std::to_string(view) + " AS SELECT 1;";
    plantInStore(store(), views);
    {
        const SettingsAction spent(std::chrono::milliseconds(0));
        EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    }
    EXPECT_EQ(setAside().size(), 1u);
    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
}

// One key of 70 MB beside ours: each lookup that lands next to it would compare it whole.
TEST_F(StoreFileTest, aStoreFarLargerThanOursIsDamage) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    plantInStore(store(), "INSERT INTO registry_values (key, name, folded, type, data) SELECT key, "
                          "'x', 'OLC' || hex(zeroblob(35000000)), 3, x'00' FROM registry_values "
                          "WHERE name = 'old'");

    EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND) << "reads as an empty store";
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    EXPECT_EQ(setAside().size(), 1u);
    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
}

mode_t permissionsOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(StoreFileTest, theStoreItsJournalAndTheFoldersMadeForItAreTheOwnersOnly) {
    const mode_t savedMask = umask(022);
    const fs::path config = m_config / "made" / "config";
    setEnvironment("XDG_CONFIG_HOME", config.c_str());
    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    const fs::path store = config / "veltrano-helper" / "registry.sqlite3";
    {
        // The journal exists while the holder's change is not committed.
        StoreHolder holder(store, "BEGIN IMMEDIATE", changeOf("v", "2"));
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(permissionsOf(fs::path(store) += "-journal"), 0600u);
    }
    umask(savedMask);

    EXPECT_EQ(permissionsOf(store), 0600u);
    for (const fs::path& folder : {m_config / "made", config, store.parent_path()}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(permissionsOf(folder), 0700u);
    }
}

TEST_F(StoreFileTest, aStoreLeftReadableByOthersIsMadePrivateByTheNextWrite) {
    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    fs::permissions(folder(), fs::perms(0755));
    fs::permissions(store(), fs::perms(0644));

    ASSERT_EQ(writeText("v", "2"), ERROR_SUCCESS);
    EXPECT_EQ(permissionsOf(folder()), 0700u);
    EXPECT_EQ(permissionsOf(store()), 0600u);
}

} // namespace

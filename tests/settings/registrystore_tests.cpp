// The registry functions of winreg.h: our SQLite store off Windows, the platform's own on Windows
// (run under Wine here). Where Wine differs from Windows and the store, a test says what it checks
// on each side.

#include "settings/settingsaction.h"
#include "settings/storelog.h"
#include "settings/winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/settings/storeholder.h"
#endif

namespace {

using Bytes = std::vector<BYTE>;

// Copies the characters only, with no terminator added. Callers that want a REG_SZ terminator pass
// a string_view with an explicit length, such as ("abc\0", 4), because a literal turned into a
// string_view stops at its first zero byte.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Decided at compile time, so it is also true for the Windows build run under Wine;
// runningUnderWine tells the two apart.
bool runningOnWindows() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

// Looks at run time for an export that only Wine's ntdll has. Off Windows it is always false,
// because there the SQLite store answers every call.
bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Writes to the process environment on both sides, so that ExpandEnvironmentStringsA in the same
// process sees the value. The 1 given to setenv replaces any earlier value.
void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value);
#else
    setenv(name, value, 1);
#endif
}

// Creates or opens the path with full access. A failure is only a non-fatal gtest failure and
// leaves the returned key null, so a caller that must not go on asserts on the result, as SetUp
// does. When given, disposition receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
HKEY createKey(HKEY parent, const std::string& path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, disposition);
    EXPECT_EQ(result, ERROR_SUCCESS) << "creating " << path;
    return key;
}

// The data length is exactly the vector's size, so nothing is appended to the bytes. An empty
// vector stores a zero-length value, and data() may then be null.
LONG setValue(HKEY key, const char* name, DWORD type, const Bytes& data) {
    return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// The result starts at -1, which is not ERROR_SUCCESS, so a value that was never queried cannot
// pass for a found one.
struct QueriedValue {
    LONG result = -1;
    DWORD type = REG_NONE;
    Bytes data;
};

// Reads in two steps: a size query with a null buffer, then a read into a buffer of that size. If
// the size query fails, the function returns with empty data and the failing code.
QueriedValue queryValue(HKEY key, const char* name) {
    QueriedValue value;
    DWORD size = 0;
    value.result = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
    if (value.result != ERROR_SUCCESS)
        return value;
    value.data.resize(size);
    value.result = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    // The size is in and out, so this second resize trims the buffer to what the read actually
    // returned.
    value.data.resize(size);
    return value;
}

// Asks by an index equal to the number of names collected so far, and stops at the first code
// other than ERROR_SUCCESS. The 256-byte buffer holds the longest allowed key name (255
// characters) plus its terminator.
std::vector<std::string> subkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    while (RegEnumKeyA(key, static_cast<DWORD>(names.size()), name, sizeof name) == ERROR_SUCCESS)
        names.emplace_back(name);
    return names;
}

// Before each call, length is set to the buffer size. On success it holds the name's length
// without the terminator, and that length builds the string, so the default value comes back as
// "".
std::vector<std::string> valueNames(HKEY key) {
    std::vector<std::string> names;
    for (;;) {
        char name[512];
        // This is reset on every pass because RegEnumValueA overwrites it. A stale short length
        // would make the next name answer ERROR_MORE_DATA and end the list early.
        DWORD length = sizeof name;
        if (RegEnumValueA(key, static_cast<DWORD>(names.size()), name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(name, length);
    }
}

// Opens for reading only and closes at once. Any failure, not just a missing key, counts as
// absent.
bool keyExists(HKEY parent, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// RegDeleteKeyA removes only keys without subkeys (see deleteKeyRemovesLeavesOnly), so children go
// first, depth-first. The child names are listed before any deletion, so deleting cannot shift the
// enumeration indices. A path that cannot be opened is left alone, so this is harmless on a
// missing tree.
void deleteTree(HKEY parent, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    for (const std::string& child : subkeyNames(key))
        deleteTree(key, child);
    RegCloseKey(key);
    RegDeleteKeyA(parent, path.c_str());
}

// Every test works below a key of its own, removed afterwards, so that the tests can also share
// the one registry of a Wine prefix.
class RegistryTest : public testing::Test {
protected:
    // The key is named after the running test, under two fixed levels, so each test has its own
    // key. Any leftover from an earlier aborted run is deleted before it is created anew, and the
    // test stops here if the create failed.
    void SetUp() override {
        m_path = std::string("Software\\VeltranoStoreTests\\") +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        deleteTree(HKEY_CURRENT_USER, m_path);
        m_key = createKey(HKEY_CURRENT_USER, m_path);
        ASSERT_NE(m_key, nullptr);
    }
    // The test's own handle is closed first; deleteTree then works through fresh handles opened
    // from HKEY_CURRENT_USER.
    void TearDown() override {
        RegCloseKey(m_key);
        deleteTree(HKEY_CURRENT_USER, m_path);
    }

    // A path relative to HKEY_CURRENT_USER, three levels deep. The depth-limit test counts these
    // three levels.
    std::string m_path;
    HKEY m_key = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Reading values

TEST_F(RegistryTest, queryValueAnswersSizesAndCodesLikeWin32) {
    // A REG_BINARY of four bytes, the last one a zero, so that no string handling can add or drop
    // a byte.
    const Bytes four = {'a', 'b', 'c', 0};
    ASSERT_EQ(setValue(m_key, "four", REG_BINARY, four), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "empty", REG_BINARY, {}), ERROR_SUCCESS);

    // bufferSize is the size passed in; size is the size expected back. result is the expected
    // return code, and withBuffer chooses between a real buffer and a null one (a size query).
    struct Case {
        const char* what;
        const char* name;
        bool withBuffer;
        DWORD bufferSize;
        LONG result;
        DWORD size;
    };
    // Traced for one row: a 3-byte buffer for the 4-byte value answers ERROR_MORE_DATA and sets
    // size to 4. A missing value leaves a given size of 16 alone when a buffer is passed, but a
    // size query for it reports 0.
    const Case cases[] = {
        {"size query without a buffer", "four", false, 0, ERROR_SUCCESS, 4},
        {"buffer of size 0", "four", true, 0, ERROR_MORE_DATA, 4},
        {"buffer one byte short", "four", true, 3, ERROR_MORE_DATA, 4},
        {"buffer that fits", "four", true, 4, ERROR_SUCCESS, 4},
        {"empty value into a buffer of size 0", "empty", true, 0, ERROR_SUCCESS, 0},
        {"missing value leaves the size alone", "missing", true, 16, ERROR_FILE_NOT_FOUND, 16},
        {"missing value, size query", "missing", false, 16, ERROR_FILE_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler bytes and the impossible type show whether a call wrote into them when it
        // should not have.
        Bytes buffer(16, 0xEE);
        DWORD type = 0xFFFF;
        DWORD size = c.bufferSize;
        EXPECT_EQ(RegQueryValueExA(m_key, c.name, nullptr, &type,
                                   c.withBuffer ? buffer.data() : nullptr, &size),
                  c.result);
        EXPECT_EQ(size, c.size);
        // The type is expected even for ERROR_MORE_DATA, so the type is reported although the
        // buffer was too small.
        if (c.result != ERROR_FILE_NOT_FOUND) {
            EXPECT_EQ(type, REG_BINARY);
        }
        // Contents are compared only for the one buffered read that fits "four"; the empty value
        // has no bytes to compare.
        if (c.result == ERROR_SUCCESS && c.withBuffer && c.size == four.size()) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), four);
        }
    }
}

TEST_F(RegistryTest, aNullValueNameIsTheDefaultValueForSetQueryAndDelete) {
    // The explicit length 8 keeps the terminating zero in the stored text.
    const Bytes text = bytesOf(std::string_view("unnamed\0", 8));
    ASSERT_EQ(setValue(m_key, nullptr, REG_SZ, text), ERROR_SUCCESS);
    // Querying with "" and with a null name must reach the same value that was set with a null
    // name.
    EXPECT_EQ(queryValue(m_key, "").data, text);
    EXPECT_EQ(queryValue(m_key, nullptr).data, text);
    // Enumeration lists the default value under an empty name, and it is the only value there.
    EXPECT_EQ(valueNames(m_key), std::vector<std::string>{""});

    ASSERT_EQ(RegDeleteValueA(m_key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(m_key, "").result, ERROR_FILE_NOT_FOUND);
    // Once the value is gone, a second delete reports it as missing rather than succeeding.
    EXPECT_EQ(RegDeleteValueA(m_key, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, valuesComeBackWithTheirTypeAndBytes) {
    struct Case {
        const char* name;
        DWORD type;
        Bytes data;
    };
    // The rows cover every type used here, bytes with embedded zeros, an empty REG_NONE, the
    // default value ("") and a non-ASCII name and data. The name literal is split so that the
    // trailing "e" is not read as part of the preceding \x escape, which would otherwise take
    // every following hex digit.
    const Case cases[] = {
        {"text", REG_SZ, bytesOf(std::string_view("Veltrano\0", 9))},
        {"expandable", REG_EXPAND_SZ, bytesOf(std::string_view("%HOME%\\x\0", 9))},
        {"two strings", REG_MULTI_SZ, bytesOf(std::string_view("one\0two\0\0", 9))},
        {"number", REG_DWORD, {0x02, 0x01, 0x00, 0x00}},
        {"big endian", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x01, 0x02}},
        {"bytes with zeros", REG_BINARY, {0x00, 0xFF, 0x00, 0x7F, 0x80}},
        {"no type", REG_NONE, {}},
        {"", REG_SZ, bytesOf(std::string_view("default\0", 8))},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         REG_SZ, bytesOf(std::string_view("\xC3\xA4\0", 3))},
    };
    // Every value is written before any is read, so a write that disturbed an earlier value would
    // show up in the reads.
    for (const Case& c : cases)
        ASSERT_EQ(setValue(m_key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QueriedValue value = queryValue(m_key, c.name);
        EXPECT_EQ(value.result, ERROR_SUCCESS);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
    }
}

// A deliberate difference: the store keeps a REG_SZ exactly as given, so that a text stored
// without its terminator reads back one character short, as on Windows; Wine's ANSI functions
// add the terminator.
TEST_F(RegistryTest, textWithoutTerminatorIsKeptAsGivenByTheStoreWhileWineAddsOne) {
    // Three bytes without a zero; the expected reply depends on the side (see the comment above
    // the test).
    ASSERT_EQ(setValue(m_key, "bare", REG_SZ, bytesOf("abc")), ERROR_SUCCESS);
    const QueriedValue value = queryValue(m_key, "bare");
    EXPECT_EQ(value.result, ERROR_SUCCESS);
    const Bytes expected =
        runningUnderWine() ? bytesOf(std::string_view("abc\0", 4)) : bytesOf("abc");
    EXPECT_EQ(value.data, expected);
}

// ---------------------------------------------------------------------------------------------
// Names and paths

TEST_F(RegistryTest, namesMatchWhateverTheCaseAndKeepTheirFirstSpelling) {
    // Creating "MixedCase\Inner" also creates "MixedCase" below the test key.
    RegCloseKey(createKey(m_key, "MixedCase\\Inner"));
    ASSERT_EQ(setValue(m_key, "Login", REG_SZ, bytesOf(std::string_view("first\0", 6))),
              ERROR_SUCCESS);
    // Differs from "Login" only in case, so it overwrites that value instead of adding a second
    // one.
    ASSERT_EQ(setValue(m_key, "LOGIN", REG_SZ, bytesOf(std::string_view("second\0", 7))),
              ERROR_SUCCESS);

    EXPECT_TRUE(keyExists(m_key, "mixedcase\\INNER"));
    // The key and the value keep the spelling they were first created with, whatever case later
    // calls use.
    EXPECT_EQ(subkeyNames(m_key), std::vector<std::string>{"MixedCase"});
    EXPECT_EQ(valueNames(m_key), std::vector<std::string>{"Login"});
    // The data is the second write's, reached through yet another spelling of the name.
    EXPECT_EQ(queryValue(m_key, "login").data, bytesOf(std::string_view("second\0", 7)));

    DWORD disposition = 0;
    // Another spelling of an existing key opens that key: no new key is made.
    RegCloseKey(createKey(m_key, "MIXEDCASE", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, createMakesTheWholePathAndReportsWhetherItWasNew) {
    DWORD disposition = 0;
    // Creates a, a\b and a\b\c in one call. The second call on the same path opens the existing
    // key, and the third adds only d next to c.
    RegCloseKey(createKey(m_key, "a\\b\\c", &disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(createKey(m_key, "a\\b\\c", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(createKey(m_key, "a\\b\\d", &disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    struct Case {
        const char* path;
        LONG result;
    };
    const Case cases[] = {
        {"a\\b\\c", ERROR_SUCCESS},     {"A\\B\\C\\", ERROR_SUCCESS},
        {"a\\\\b\\c", ERROR_SUCCESS},   {"a\\b\\missing", ERROR_FILE_NOT_FOUND},
        {"\\a\\b", ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(m_key, c.path, 0, KEY_READ, &key), c.result);
        // Only a successful open hands out a handle that needs closing.
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
    }
}

TEST_F(RegistryTest, anEmptyOrMissingSubkeyOpensTheKeyItself) {
    ASSERT_EQ(setValue(m_key, "here", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // A null subkey and "" are tried alike, both on the test key and on a root.
    for (const char* subkey : {static_cast<const char*>(nullptr), ""}) {
        HKEY same = nullptr;
        ASSERT_EQ(RegOpenKeyExA(m_key, subkey, 0, KEY_READ, &same), ERROR_SUCCESS);
        EXPECT_EQ(queryValue(same, "here").result, ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);

        HKEY root = nullptr;
        // Opening a root with no subkey gives a handle to the root itself, through which the
        // test's full path is found.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &root), ERROR_SUCCESS);
        EXPECT_TRUE(keyExists(root, m_path.c_str()));
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    }
}

// The 255-character name is legal, so opening it before it exists answers ERROR_FILE_NOT_FOUND;
// its create and delete both succeed. For the longer names every call answers
// ERROR_INVALID_PARAMETER.
TEST_F(RegistryTest, keyNamesLongerThan255CharactersAreRefused) {
    struct Case {
        size_t length;
        LONG result;
    };
    // Wine also takes 256 characters, one more than Windows documents, and refuses some lengths
    // in between (300) with ERROR_MORE_DATA; the store refuses from 256 on.
    const Case cases[] = {
        {255, ERROR_SUCCESS},
        {257, ERROR_INVALID_PARAMETER},
        {100000, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'k');
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(m_key, name.c_str(), 0, KEY_READ, &key),
                  c.result == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : c.result);
        EXPECT_EQ(RegCreateKeyExA(m_key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  c.result);
        if (c.result == ERROR_SUCCESS)
            RegCloseKey(key);
        EXPECT_EQ(RegDeleteKeyA(m_key, name.c_str()), c.result);
    }
    // Nothing remains: the legal key was deleted, and the longer ones were never created.
    EXPECT_TRUE(subkeyNames(m_key).empty());
}

TEST_F(RegistryTest, valueNamesLongerThan16383CharactersAreRefused) {
    const Bytes data = {1, 0, 0, 0};
    const std::string longest(16383, 'v');
    // 16383 characters is the longest name accepted. It must be set, read back and deleted.
    ASSERT_EQ(setValue(m_key, longest.c_str(), REG_DWORD, data), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(m_key, longest.c_str()).data, data);
    EXPECT_EQ(RegDeleteValueA(m_key, longest.c_str()), ERROR_SUCCESS);

    // A name that is too long is refused when set, but query and delete answer
    // ERROR_FILE_NOT_FOUND, not ERROR_INVALID_PARAMETER.
    for (const size_t length : {16384, 20000}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'v');
        EXPECT_EQ(setValue(m_key, name.c_str(), REG_DWORD, data), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(queryValue(m_key, name.c_str()).result, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteValueA(m_key, name.c_str()), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_TRUE(valueNames(m_key).empty());
}

// ---------------------------------------------------------------------------------------------
// Handles and access

TEST_F(RegistryTest, handlesThatAreNotOpenAnswerInvalidHandle) {
    // The only handle in the list that once was open: it is closed at once, and a second close
    // already fails.
    HKEY closed = createKey(m_key, "closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    // A null handle and a value the test made up rather than got from any open or create call.
    std::vector<HKEY> notOpen = {nullptr, reinterpret_cast<HKEY>(std::intptr_t(0x1235))};
    // Windows may hand a closed handle's number out again; the store never does.
    if (!runningOnWindows())
        notOpen.push_back(closed);

    // Every function must answer ERROR_INVALID_HANDLE for each of these handles, RegCloseKey
    // included.
    for (const HKEY key : notOpen) {
        // The handle's number identifies the failing case in the gtest output.
        SCOPED_TRACE(reinterpret_cast<std::intptr_t>(key));
        HKEY opened = nullptr;
        char name[16];
        DWORD length = sizeof name;
        DWORD count = 0;
        EXPECT_EQ(RegOpenKeyExA(key, "x", 0, KEY_READ, &opened), ERROR_INVALID_HANDLE);
        EXPECT_EQ(
            RegCreateKeyExA(key, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(setValue(key, "x", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(key, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyA(key, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyA(key, 0, name, sizeof name), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    }
}

TEST_F(RegistryTest, aHandleToADeletedKeyAnswersKeyDeletedAlsoAfterTheKeyIsCreatedAgain) {
    HKEY gone = createKey(m_key, "gone");
    ASSERT_EQ(setValue(gone, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // The key is deleted while the handle gone still refers to it.
    ASSERT_EQ(RegDeleteKeyA(m_key, "gone"), ERROR_SUCCESS);

    // Every function is called through the deleted key's handle, including an open of "" and calls
    // that name a child.
    const auto expectDeleted = [&] {
        HKEY opened = nullptr;
        char name[16];
        DWORD length = sizeof name;
        DWORD count = 0;
        // Starts nonzero so that the check below sees the size reset to 0.
        DWORD size = 7;
        EXPECT_EQ(RegQueryValueExA(gone, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
        EXPECT_EQ(size, 0u) << "a size query starts from 0";
        EXPECT_EQ(setValue(gone, "v", REG_DWORD, {2, 0, 0, 0}), ERROR_KEY_DELETED);
        EXPECT_EQ(RegDeleteValueA(gone, "v"), ERROR_KEY_DELETED);
        EXPECT_EQ(RegEnumKeyA(gone, 0, name, sizeof name), ERROR_KEY_DELETED);
        EXPECT_EQ(RegEnumValueA(gone, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegQueryInfoKeyA(gone, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegOpenKeyExA(gone, "", 0, KEY_READ, &opened), ERROR_KEY_DELETED);
        EXPECT_EQ(RegOpenKeyExA(gone, "child", 0, KEY_READ, &opened), ERROR_KEY_DELETED);
        EXPECT_EQ(RegCreateKeyExA(gone, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                                  nullptr),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegDeleteKeyA(gone, "child"), ERROR_KEY_DELETED);
    };
    {
        SCOPED_TRACE("deleted");
        expectDeleted();
    }
    // A key of the same name exists again, with a value and a child, so calls through gone could
    // find them by path.
    HKEY again = createKey(m_key, "gone");
    ASSERT_EQ(setValue(again, "v", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(createKey(again, "child"));
    {
        SCOPED_TRACE("created again");
        // gone stays deleted: a handle refers to the key it opened, not to whatever now sits at
        // its path.
        expectDeleted();
    }
    // The new handle sees the new key's value, and closing the deleted key's handle still
    // succeeds.
    EXPECT_EQ(queryValue(again, "v").data, (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(RegCloseKey(gone), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST(RegistryRoots, predefinedRootsAreValidAndNeverClose) {
    // This test uses no fixture, so it writes nothing and only queries the roots.
    for (const HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                            HKEY_CURRENT_CONFIG}) {
        DWORD subkeys = 0;
        EXPECT_EQ(RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        // Closing a predefined root succeeds each time, and the root stays usable: the next loop
        // pass queries another root.
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, aHandleAllowsOnlyWhatItWasOpenedFor) {
    ASSERT_EQ(setValue(m_key, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(createKey(m_key, "child"));
    char name[16];

    HKEY queryOnly = nullptr;
    // An empty subkey opens the test key itself, but only for reading values.
    ASSERT_EQ(RegOpenKeyExA(m_key, "", 0, KEY_QUERY_VALUE, &queryOnly), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(queryOnly, "v").result, ERROR_SUCCESS);
    // The handle lacks KEY_SET_VALUE and KEY_ENUMERATE_SUB_KEYS, so both of these calls are
    // refused.
    EXPECT_EQ(setValue(queryOnly, "v", REG_DWORD, {2, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyA(queryOnly, 0, name, sizeof name), ERROR_ACCESS_DENIED);
    RegCloseKey(queryOnly);

    HKEY enumerateOnly = nullptr;
    // The reverse case: subkeys may be listed, values may not be read.
    ASSERT_EQ(RegOpenKeyExA(m_key, "", 0, KEY_ENUMERATE_SUB_KEYS, &enumerateOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyA(enumerateOnly, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(enumerateOnly, "v").result, ERROR_ACCESS_DENIED);
    RegCloseKey(enumerateOnly);

    // The refused write left the value as it was.
    EXPECT_EQ(queryValue(m_key, "v").data, (Bytes{1, 0, 0, 0}));
}

TEST(RegistryRoots, classesRootIsItsOwnKeyInTheStoreAndMirrorsMachineClassesOnWindows) {
    const std::string name = "VeltranoStoreTests.Mirror";
    // Creates a leaf below HKEY_LOCAL_MACHINE's classes key, which the RegDeleteKeyA below removes
    // again.
    RegCloseKey(createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\" + name));
    // Only Windows (and Wine) shows the key through HKEY_CLASSES_ROOT; in the store the two roots
    // hold separate trees.
    EXPECT_EQ(keyExists(HKEY_CLASSES_ROOT, name.c_str()), runningOnWindows());
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + name).c_str()),
              ERROR_SUCCESS);
}

TEST(RegistryConnect, theLocalMachineIsTheRootItselfAndRemoteOnesAreUnreachable) {
    // A null name and an empty one both mean this machine, and the handle returned is the root
    // itself.
    for (const char* local : {static_cast<const char*>(nullptr), ""}) {
        HKEY connected = nullptr;
        EXPECT_EQ(RegConnectRegistryA(local, HKEY_CURRENT_USER, &connected), ERROR_SUCCESS);
        EXPECT_EQ(connected, HKEY_CURRENT_USER);
    }
    HKEY remote = nullptr;
    // The name begins with the two backslashes of a network host name; such a host answers
    // ERROR_BAD_NETPATH.
    EXPECT_EQ(RegConnectRegistryA("\\\\veltrano-no-such-host", HKEY_LOCAL_MACHINE, &remote),
              ERROR_BAD_NETPATH);
}

// Writers that contend on purpose: what counts is that nothing is lost, so each waits for the
// store as long as it takes instead of a user action's few seconds.
constexpr std::chrono::minutes patientWriter{1};

// All threads share m_key but each writes below its own "thread<t>" subkey. Every iteration
// creates or reopens that subkey, sets one value and closes the handle again, so creates, writes
// and closes from different threads overlap.
TEST_F(RegistryTest, handlesCanBeUsedFromSeveralThreadsAtOnce) {
    constexpr int threadCount = 4;
    constexpr int valuesPerThread = 25;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value, because the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            // Each thread runs its writes under its own SettingsAction with the one-minute limit.
            const SettingsAction patient(patientWriter);
            for (int i = 0; i < valuesPerThread; ++i) {
                HKEY key = nullptr;
                const std::string name = std::to_string(t) + "-" + std::to_string(i);
                // Any failing step counts once, and the short-circuit skips the remaining steps of
                // that iteration.
                if (RegCreateKeyExA(m_key, ("thread" + std::to_string(t)).c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
                    setValue(key, name.c_str(), REG_SZ, bytesOf(name)) != ERROR_SUCCESS ||
                    RegCloseKey(key) != ERROR_SUCCESS)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // All 100 iterations succeeded (4 threads of 25).
    EXPECT_EQ(failures, 0);
    for (int t = 0; t < threadCount; ++t) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(m_key, ("thread" + std::to_string(t)).c_str(), 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        DWORD values = 0;
        // The return code goes unchecked, but values stays 0 if the call fails, so the count below
        // would then fail.
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        // Names are unique per thread and iteration, so exactly 25 values must be there, none lost
        // and none merged.
        EXPECT_EQ(values, DWORD(valuesPerThread));
        RegCloseKey(key);
    }
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST_F(RegistryTest, deleteKeyRemovesLeavesOnly) {
    // Creates parent and leaf together; the leaf gets a value.
    HKEY leaf = createKey(m_key, "parent\\leaf");
    ASSERT_EQ(setValue(leaf, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(leaf);

    EXPECT_EQ(RegDeleteKeyA(m_key, "missing"), ERROR_FILE_NOT_FOUND);
    // A key that still has a subkey is not deleted, and the test checks that the leaf survived.
    EXPECT_EQ(RegDeleteKeyA(m_key, "parent"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(keyExists(m_key, "parent\\leaf"));

    // The path matches whatever the case, as elsewhere.
    EXPECT_EQ(RegDeleteKeyA(m_key, "PARENT\\leaf"), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(m_key, "parent\\leaf"));
    // The recreated leaf is a new, empty key.
    leaf = createKey(m_key, "parent\\leaf");
    EXPECT_EQ(queryValue(leaf, "v").result, ERROR_FILE_NOT_FOUND) << "values go with their key";
    RegCloseKey(leaf);
    // Unlike open, delete takes no null subkey to mean the key itself: it answers
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(RegDeleteKeyA(m_key, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, deleteValueTreatsTheDefaultValueLikeAnyOther) {
    // The same sequence is run for a named value and for the default value ("").
    for (const char* name : {"named", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RegDeleteValueA(m_key, name), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(setValue(m_key, name, REG_SZ, bytesOf(std::string_view("x\0", 2))),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(m_key, name), ERROR_SUCCESS);
        EXPECT_EQ(queryValue(m_key, name).result, ERROR_FILE_NOT_FOUND);
    }
}

// ---------------------------------------------------------------------------------------------
// Enumerating and key information

TEST_F(RegistryTest, subkeysComeInCaseInsensitiveNameOrder) {
    // Created in an order unlike any of the expected orders, so that a list in creation order
    // would fail.
    for (const char* name : {"b", "a_b", "AAB", "A"})
        RegCloseKey(createKey(m_key, name));
    // A deliberate difference: Windows and the store compare upper-cased names, which puts "_"
    // after the letters; Wine compares lower-cased ones.
    const std::vector<std::string> expected =
        runningUnderWine() ? std::vector<std::string>{"A", "a_b", "AAB", "b"}
                           : std::vector<std::string>{"A", "AAB", "a_b", "b"};
    EXPECT_EQ(subkeyNames(m_key), expected);
}

TEST_F(RegistryTest, valuesComeInCreationOrderExceptUnderWine) {
    for (const char* name : {"zeta", "alpha", "Mid"})
        ASSERT_EQ(setValue(m_key, name, REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // This overwrites "zeta", which keeps both its place and its first spelling.
    ASSERT_EQ(setValue(m_key, "ZETA", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(m_key, "alpha"), ERROR_SUCCESS);
    // "alpha" is deleted and created again, so in creation order it moves last.
    ASSERT_EQ(setValue(m_key, "alpha", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);

    // A deliberate difference: Windows and the store keep creation order; an overwritten value
    // keeps its place, a deleted and recreated one goes last. Wine hands values out by name.
    const std::vector<std::string> expected =
        runningUnderWine() ? std::vector<std::string>{"alpha", "Mid", "zeta"}
                           : std::vector<std::string>{"zeta", "Mid", "alpha"};
    EXPECT_EQ(valueNames(m_key), expected);
}

TEST_F(RegistryTest, enumKeyNeedsRoomForTheTerminator) {
    // The longest legal name: 255 characters, plus a terminator, needs 256 bytes.
    const std::string longest(255, 'k');
    RegCloseKey(createKey(m_key, longest));
    char buffer[256];
    // A 255-byte buffer holds the characters but not the terminator, so the call answers
    // ERROR_MORE_DATA.
    EXPECT_EQ(RegEnumKeyA(m_key, 0, buffer, 255), ERROR_MORE_DATA);
    ASSERT_EQ(RegEnumKeyA(m_key, 0, buffer, 256), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), longest);
    // Index 1 is past the only subkey.
    EXPECT_EQ(RegEnumKeyA(m_key, 1, buffer, 256), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, enumValueTakesTheBufferSizeAndGivesBackTheNameLength) {
    const Bytes data = {1, 2, 3, 4, 5};
    ASSERT_EQ(setValue(m_key, "name", REG_BINARY, data), ERROR_SUCCESS);

    char name[8];
    // "name" has 4 characters and needs 5 bytes with its terminator, so a length of 4 gives
    // ERROR_MORE_DATA.
    DWORD length = 4;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    // Now the name fits, but the 5 data bytes do not fit in a size of 4. The call answers
    // ERROR_MORE_DATA and reports the needed size, 5.
    length = 5;
    DWORD type = 0;
    BYTE buffer[8] = {};
    DWORD size = 4;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, &type, buffer, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);

    length = 5;
    size = sizeof buffer;
    // With both buffers large enough the call succeeds, and length comes back as 4, without the
    // terminator.
    ASSERT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(Bytes(buffer, buffer + size), data);

    length = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

struct KeyInfo {
    LONG result = -1;
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
};

// The class buffer is offered with a length of 0, and the callers here still expect ERROR_SUCCESS.
// The counts and lengths go straight into the KeyInfo fields.
KeyInfo keyInfo(HKEY key) {
    KeyInfo info;
    char className[4] = "zz";
    DWORD classLength = 0;
    info.result = RegQueryInfoKeyA(key, className, &classLength, nullptr, &info.subkeys,
                                   &info.longestSubkey, nullptr, &info.values,
                                   &info.longestValueName, &info.longestData, nullptr, nullptr);
    return info;
}

TEST_F(RegistryTest, keyInfoCountsAndMeasuresWithoutTerminators) {
    // At first only the default value exists; its name is empty, so the longest name is 0.
    ASSERT_EQ(setValue(m_key, "", REG_BINARY, {1}), ERROR_SUCCESS);
    KeyInfo info = keyInfo(m_key);
    EXPECT_EQ(info.result, ERROR_SUCCESS);
    EXPECT_EQ(info.values, 1u);
    EXPECT_EQ(info.longestValueName, 0u) << "only the default value";

    // Names of 3 and 10 characters, so the longest subkey name is 10. Values named "" (0), "seven
    // c" (7) and "v" (1) give 3 values and a longest name of 7. The 12 bytes of "seven c" are the
    // longest data.
    RegCloseKey(createKey(m_key, "sub"));
    RegCloseKey(createKey(m_key, "longer sub"));
    ASSERT_EQ(setValue(m_key, "seven c", REG_BINARY, Bytes(12, 7)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "v", REG_BINARY, Bytes(3, 1)), ERROR_SUCCESS);
    info = keyInfo(m_key);
    EXPECT_EQ(info.result, ERROR_SUCCESS);
    EXPECT_EQ(info.subkeys, 2u);
    EXPECT_EQ(info.longestSubkey, 10u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.longestValueName, 7u);
    EXPECT_EQ(info.longestData, 12u);
}

// ---------------------------------------------------------------------------------------------
// Environment references

TEST(ExpandEnvironmentStrings, expandsDefinedReferencesAndLeavesTheRestAlone) {
    setEnvironment("VELTRANO_TEST_VAR", "val");
    struct Case {
        const char* text;
        const char* expanded;
    };
    // An undefined reference stays as written, and its closing '%' is not reused to open the next
    // reference, so the whole second row is unchanged. "%%" is an empty name, which is also left
    // alone.
    const Case cases[] = {
        {"%VELTRANO_TEST_VAR%", "val"},
        {"%veltrano_Test_var%", "val"},
        {"<%VELTRANO_TEST_VAR%%VELTRANO_TEST_VAR%>", "<valval>"},
        {"%VELTRANO_UNDEFINED%VELTRANO_TEST_VAR%", "%VELTRANO_UNDEFINED%VELTRANO_TEST_VAR%"},
        {"%%VELTRANO_TEST_VAR%", "%%VELTRANO_TEST_VAR%"},
        {"x%%y", "x%%y"},
        {"%", "%"},
        {"100%", "100%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The count includes the terminator: "val" needs 4, and "" needs 1.
        const DWORD needed = static_cast<DWORD>(std::strlen(c.expanded) + 1);
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, nullptr, 0), needed);
        std::vector<char> small(needed, '#');
        // A buffer one char short is not enough: the call still answers with the size needed.
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, small.data(), needed - 1), needed);
        std::vector<char> exact(needed, '#');
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, exact.data(), needed), needed);
        EXPECT_STREQ(exact.data(), c.expanded);
    }
}

// The first call returns the size including the terminator, so the vector can hold the whole
// expansion. Text without references comes back as it was, and "" gives one zero byte.
std::string expanded(const char* text) {
    std::vector<char> buffer(ExpandEnvironmentStringsA(text, nullptr, 0));
    ExpandEnvironmentStringsA(text, buffer.data(), static_cast<DWORD>(buffer.size()));
    return buffer.data();
}

// A variable's name ends at its first "="; getenv would find "A=B" in "A=B=C".
TEST(ExpandEnvironmentStrings, aNameWithAnEqualsSignIsNoVariable) {
    // The stored value itself contains "=", which the second check shows survives expansion.
    setEnvironment("VELTRANO_TEST_PAIR", "left=right");
    EXPECT_EQ(expanded("%VELTRANO_TEST_PAIR=left%"), "%VELTRANO_TEST_PAIR=left%");
    EXPECT_EQ(expanded("%VELTRANO_TEST_PAIR%"), "left=right");
}

// ---------------------------------------------------------------------------------------------
// The store's file: only off Windows, where the store is ours

#ifndef _WIN32

// Past what Wine enforces: a 256-character key name, the 513th level, and names counted in
// characters (UTF-16 units) of their UTF-8 text, as Windows counts the code page's text.
TEST_F(RegistryTest, theStoreHoldsToTheDocumentedLimitsInCharacters) {
    // Builds a name from a repeated UTF-8 sequence, so that its byte count and its character count
    // differ.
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
    // Each two-byte sequence counts as one unit, so 255 of them (510 bytes) pass and 256 do not.
    // Each four-byte sequence counts as two units, so 127 of them make 254 units and pass, while
    // 128 make 256 and are refused. Plain ASCII is refused from 256 characters on.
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
    // The same counting applies to value names: 16383 two-byte sequences are one name of 16383
    // units.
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
    // Only the two multi-byte names created above succeeded; the refused names and the refused
    // deep path added nothing.
    EXPECT_EQ(keyInfo(m_key).subkeys, 2u) << "only the accepted key names";
}

// Only one spelling can exist in a Windows environment; here both can, and each finds itself.
TEST(ExpandEnvironmentStrings, ofTwoSpellingsTheExactOneWins) {
    // Both spellings exist at once in the environment on this side.
    setenv("VELTRANO_TEST_CASE", "upper", 1);
    setenv("veltrano_test_case", "lower", 1);
    EXPECT_EQ(expanded("%VELTRANO_TEST_CASE%"), "upper");
    EXPECT_EQ(expanded("%veltrano_test_case%"), "lower");
    // A third spelling matches neither exactly, yet it must still expand to one of them. Which of
    // the two is not checked.
    EXPECT_NE(expanded("%Veltrano_Test_Case%"), "%Veltrano_Test_Case%");
    unsetenv("VELTRANO_TEST_CASE");
    unsetenv("veltrano_test_case");
}

// A size query, or a buffer too small, asks SQLite for the length only: the data stays unread.
// So does an enumeration that asks for names or sizes.
TEST_F(RegistryTest, aSizeQueryLeavesTheDataUnread) {
    // 16 MiB, far more than the peak memory the test allows while only sizes are asked for.
    const Bytes large(16 << 20, 0x5A);
    ASSERT_EQ(setValue(m_key, "large", REG_BINARY, large), ERROR_SUCCESS);
    // Resets SQLite's high-water mark of memory use, so the check below measures only the calls in
    // between.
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
    // An enumeration that asks for the data size but not the data.
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, large.size());
    length = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The peak stayed under a quarter of the value, 4 MiB, so none of these calls loaded the 16
    // MiB of data.
    EXPECT_LT(sqlite3_memory_highwater(0), sqlite3_int64(large.size() / 4));

    // A full read still returns every byte.
    EXPECT_EQ(queryValue(m_key, "large").data, large);
}

namespace fs = std::filesystem;

// A key in HKEY_CURRENT_USER that the StoreFileTest tests write to and read from.
constexpr const char* fileTestKey = "Software\\VeltranoStoreFile";

// Creates or opens the key on every call and closes it again, so each call reaches the store on
// its own. A failed create returns its own code, which tells the caller why the store could not be
// written.
LONG writeText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, fileTestKey, 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return created;
    const LONG result = setValue(key, name, REG_BINARY, bytesOf(text));
    RegCloseKey(key);
    return result;
}

// A failed open comes back as the result, with no type and no data.
QueriedValue readValue(const char* name) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, fileTestKey, 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return {opened, REG_NONE, {}};
    QueriedValue value = queryValue(key, name);
    RegCloseKey(key);
    return value;
}

// Reads the whole file as bytes; a file that cannot be opened reads as "".
std::string fileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates and writes in one step; the stream closes at the end of the statement.
void replaceFile(const fs::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
}

// Waits for a forked child and tells whether it exited with status 0.
bool childSucceeded(pid_t child) {
    int status = 0;
    // A child that was killed by a signal, or that cannot be waited for, counts as failed.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child leaves with _exit, so it skips the atexit handlers and the gtest teardown it inherited
// from the parent. The parent gets the child's pid.
template <typename Work> pid_t forkChild(Work work) {
    const pid_t child = fork();
    if (child == 0)
        _exit(work() ? 0 : 1);
    return child;
}

// Each test gets a configuration folder of its own, so that it sees the store's file from its
// very first write.
class StoreFileTest : public testing::Test {
protected:
    // HOME and XDG_CONFIG_HOME are saved for TearDown. The store path then becomes m_config / the
    // helper folder / registry.sqlite3, as folder() and store() spell it.
    void SetUp() override {
        m_savedHome = std::getenv("HOME");
        m_savedConfig = std::getenv("XDG_CONFIG_HOME");
        m_config =
            fs::path(m_savedHome) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_config);
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", m_savedHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        // Leaves the folder removable by the test main, also after a failed read-only test.
        std::error_code ignored;
        // The error_code overload keeps a missing folder from throwing.
        fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path folder() const { return m_config / "veltrano-helper"; }
    fs::path store() const { return folder() / "registry.sqlite3"; }

    // Lists the files whose names begin with the set-aside prefix, which is how the damaged-store
    // tests find a renamed store.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
            if (entry.path().filename().string().starts_with("registry.sqlite3.damaged-"))
                files.push_back(entry.path());
        }
        return files;
    }

    // This test's folder under HOME, which it also uses as XDG_CONFIG_HOME.
    fs::path m_config;
    std::string m_savedHome;
    std::string m_savedConfig;
};

// Keys get random rows; a forked child must not draw the same numbers as its parent.
TEST_F(StoreFileTest, keysCreatedByAForkedChildAndItsParentGetRowsOfTheirOwn) {
    // Creates ten keys with a common prefix and reports whether every create succeeded.
    const auto createKeys = [](const std::string& prefix) {
        for (int i = 0; i < 10; ++i) {
            HKEY key = nullptr;
            const std::string path = std::string(fileTestKey) + "\\" + prefix + std::to_string(i);
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) != ERROR_SUCCESS)
                return false;
            RegCloseKey(key);
        }
        return true;
    };
    // The parent writes first, so the store already exists and is in use before the fork.
    ASSERT_TRUE(createKeys("before"));
    // Ten creates in the child, then ten more in the parent: none may collide with another's row.
    EXPECT_TRUE(childSucceeded(forkChild([&] { return createKeys("child"); })));
    EXPECT_TRUE(createKeys("parent"));
}

// The row number a new key draws first once SQLite's generator is given the seed.
sqlite3_int64 firstDrawnRow(int seed) {
    // Seeds the random generator of SQLite in this process, which all of its connections share.
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, seed, nullptr);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_int64 row = 0;
    // The mask clears the sign bit, so the row is never negative. The callback parses the single
    // text column into row.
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
    // The value whose key is moved, and which must survive the next key's create.
    ASSERT_EQ(writeText("planted", "kept"), ERROR_SUCCESS);
    constexpr int seed = 4242;
    // The key that holds the value moves, with it, to the row the next new key draws.
    const sqlite3_int64 taken = firstDrawnRow(seed);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store().c_str(), &db), SQLITE_OK);
    // The values are moved to the drawn number first, while the subquery can still find the key by
    // its old id; then the key itself is moved.
    const std::string move = "UPDATE registry_values SET key = " + std::to_string(taken) +
                             " WHERE key = (SELECT id FROM registry_keys WHERE name = "
                             "'VeltranoStoreFile'); UPDATE registry_keys SET id = " +
                             std::to_string(taken) + " WHERE name = 'VeltranoStoreFile'";
    ASSERT_EQ(sqlite3_exec(db, move.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    HKEY key = nullptr;
    // Seeded again right before the create, so its first draw is the number the key now holds.
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, seed, nullptr);
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Drawn", 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // Seeded with 0 before the assertion, so that a failed create does not leave the fixed seed
    // for later tests.
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 0, nullptr);
    ASSERT_EQ(created, ERROR_SUCCESS);
    RegCloseKey(key);
    // The planted value is still there, so the new key did not take over or overwrite the row
    // already in use.
    EXPECT_EQ(readValue("planted").data, bytesOf("kept"));
}

TEST_F(StoreFileTest, readsNeverCreateTheStoreTheFirstWriteDoes) {
    HKEY key = nullptr;
    char name[16];
    DWORD subkeys = 0;
    // With no store file present, each read behaves as on an empty registry: missing keys, no
    // subkeys, a count of 0.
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
    // Creating the root itself makes nothing new, so it must not bring the store into being
    // either.
    RegCloseKey(createKey(HKEY_CURRENT_USER, ""));
    // Neither the file nor its folder was created.
    EXPECT_FALSE(fs::exists(folder()));

    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_regular_file(store()));
}

// HOME is pointed below the test's folder so that the ~/.config fallback lands where the test can
// look.
TEST_F(StoreFileTest, theStoreLivesInTheConfigFolderOrUnderHomeWithoutOne) {
    const fs::path home = m_config / "home";
    setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* configHome;
        fs::path store;
    };
    // Unset, relative and empty XDG_CONFIG_HOME values all fall back to HOME/.config; only an
    // absolute path is used.
    const Case cases[] = {
        {nullptr, home / ".config/veltrano-helper/registry.sqlite3"},
        {"relative/is/ignored", home / ".config/veltrano-helper/registry.sqlite3"},
        {"", home / ".config/veltrano-helper/registry.sqlite3"},
        {m_config.c_str(), store()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configHome ? c.configHome : "unset");
        // The fallback folder is removed before each case, so a file found afterwards was made by
        // that case's write.
        fs::remove_all(home);
        if (c.configHome)
            setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
        EXPECT_TRUE(fs::is_regular_file(c.store));
    }
}

TEST_F(StoreFileTest, aValueWrittenByOneProcessIsReadByAnother) {
    // The child writes and the parent reads, then the parent writes and a second child reads. 0 is
    // ERROR_SUCCESS.
    ASSERT_TRUE(childSucceeded(forkChild([] { return writeText("child", "from child") == 0; })));
    EXPECT_EQ(readValue("child").data, bytesOf("from child"));

    ASSERT_EQ(writeText("parent", "from parent"), ERROR_SUCCESS);
    EXPECT_TRUE(childSucceeded(
        forkChild([] { return readValue("parent").data == bytesOf("from parent"); })));
}

TEST_F(StoreFileTest, twoProcessesWritingAtOnceLoseNothing) {
    constexpr int valuesPerProcess = 1000;
    const auto valueName = [](int process, int index) {
        return "p" + std::to_string(process) + "-" + std::to_string(index);
    };
    // Both children wait on the pipe, so that they start writing together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        // Each child writes 1000 values under names unique to its process, through a fresh key
        // handle each time (see writeText).
        children.push_back(forkChild([&, process] {
            // The child's copy of the write end is closed, so that EOF comes once the parent
            // closes its own.
            close(start[1]);
            char ignored;
            // Blocks until the parent closes its end; read then returns 0 (EOF), which lets both
            // children start together.
            if (read(start[0], &ignored, 1) < 0)
                return false;
            const SettingsAction patient(patientWriter);
            for (int i = 0; i < valuesPerProcess; ++i) {
                const std::string name = valueName(process, i);
                if (writeText(name.c_str(), name) != ERROR_SUCCESS)
                    return false;
            }
            return true;
        }));
    }
    // Closing the parent's write end releases both waiting children.
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children)
        EXPECT_TRUE(childSucceeded(child));

    for (int process = 0; process < 2; ++process) {
        for (int i = 0; i < valuesPerProcess; ++i) {
            const std::string name = valueName(process, i);
            // All 2000 values must be there with their own names as data.
            ASSERT_EQ(readValue(name.c_str()).data, bytesOf(name)) << name;
        }
    }
}

TEST_F(StoreFileTest, aWriterKilledMidWriteLeavesWholeValuesOnly) {
    // Values large enough that a write spans many pages, so the kill lands inside one.
    constexpr size_t valueSize = 256 * 1024;
    const auto contentFor = [](int index) {
        // Each value is one letter repeated, chosen from its index, so a partly written value
        // would be told apart from a whole one.
        return std::string(valueSize, static_cast<char>('a' + index % 26));
    };
    // The key exists before the writer starts, so the parent can open it at once.
    ASSERT_EQ(writeText("seed", "x"), ERROR_SUCCESS);
    // Writes values 0, 1, 2, … until it fails or is killed.
    const pid_t writer = forkChild([&] {
        for (int i = 0;; ++i) {
            if (writeText(std::to_string(i).c_str(), contentFor(i)) != ERROR_SUCCESS)
                return false;
        }
    });

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, fileTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    // Polls every 5 ms until 20 values exist. The check on the writer stops the test if it ended
    // on its own, which would mean the kill could no longer land mid-write.
    while (values < 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(waitpid(writer, nullptr, WNOHANG), 0) << "the writer stopped by itself";
    }
    // SIGKILL gives the writer no chance to finish or undo what it was doing.
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    // Every value that is visible must be whole: its number gives back the letter, and its length
    // is 256 KiB.
    for (const std::string& name : valueNames(key)) {
        if (name == "seed")
            continue;
        SCOPED_TRACE(name);
        const QueriedValue value = queryValue(key, name.c_str());
        EXPECT_EQ(value.data, bytesOf(contentFor(std::stoi(name))));
    }
    RegCloseKey(key);
    // After the killed writer, the store can still be written.
    EXPECT_EQ(writeText("after", "still writable"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("after").data, bytesOf("still writable"));
}

struct Damage {
    const char* what;
    // The count of leading bytes of the healthy file that are kept.
    size_t keptBytes; // of the healthy file
};

// gtest prints the parameter by this name instead of by its raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.what;
}

class DamagedStoreTest : public StoreFileTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, isSetAsideByTheNextWriteAndAFreshStoreFollows) {
    ASSERT_EQ(writeText("old", "before the damage"), ERROR_SUCCESS);
    // Keeps the leading bytes, then pads with a filler byte to the original length. 0 keeps
    // nothing, and 100 keeps SQLite's 100-byte file header, so that the pages after it are the
    // damage.
    std::string damaged = fileContents(store()).substr(0, GetParam().keptBytes);
    damaged.resize(fileContents(store()).size(), '\x5A');
    replaceFile(store(), damaged);

    // A read on the damaged file finds nothing, just as on an empty store.
    EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND) << "reads as an empty store";
    EXPECT_EQ(fileContents(store()), damaged) << "a read leaves the file alone";

    // The first write reports ERROR_BADDB and moves the file aside with its contents unchanged; no
    // store file remains.
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    EXPECT_FALSE(fs::exists(store()));
    const std::vector<fs::path> aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileContents(aside.front()), damaged);

    // The next write creates a fresh store, and the damaged file stays as the only one set aside.
    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
    EXPECT_EQ(setAside(), aside) << "the damaged file is kept";
}

// Each row's what names its test instance.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedStoreTest,
                         testing::Values(Damage{"NotADatabase", 0},
                                         Damage{"PagesAfterTheHeader", 100}),
                         [](const testing::TestParamInfo<Damage>& info) {
                             return info.param.what;
                         });

// The fresh store that takes a damaged one's place holds other keys, even under the same names.
TEST_F(StoreFileTest, aHandleOpenedBeforeTheStoreIsSetAsideFindsItsKeyDeleted) {
    ASSERT_EQ(writeText("old", "before the damage"), ERROR_SUCCESS);
    HKEY key = nullptr;
    // The handle is opened while the old store is still healthy.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, fileTestKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    replaceFile(store(), std::string(fs::file_size(store()), 'Z'));
    // The first write sets the damaged file aside, and the second creates the fresh store with the
    // same key path.
    ASSERT_EQ(writeText("new", "after"), ERROR_BADDB);
    ASSERT_EQ(writeText("new", "after"), ERROR_SUCCESS);

    // The old handle refers to a key of the set-aside store, so it answers ERROR_KEY_DELETED.
    EXPECT_EQ(queryValue(key, "new").result, ERROR_KEY_DELETED);
    EXPECT_EQ(setValue(key, "new", REG_BINARY, bytesOf("through the old handle")),
              ERROR_KEY_DELETED);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
    RegCloseKey(key);
}

TEST_F(StoreFileTest, aReadOnlyStoreRefusesWritesAndStillReads) {
    ASSERT_EQ(writeText("kept", "as it was"), ERROR_SUCCESS);
    const fs::path store = this->store();
    // The store file is made read-only in one pass, and its folder in the other.
    for (const fs::path& readOnly : {store, folder()}) {
        SCOPED_TRACE(readOnly);
        // The permissions are saved so they can be restored before the next pass.
        const fs::perms before = fs::status(readOnly).permissions();
        fs::permissions(readOnly,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);

        // Overwriting a value and creating a key are refused with ERROR_ACCESS_DENIED, while
        // reading still works.
        EXPECT_EQ(writeText("kept", "changed"), ERROR_ACCESS_DENIED);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        EXPECT_EQ(readValue("kept").data, bytesOf("as it was"));

        // Deleting what is not there answers as if the store could be written.
        HKEY existing = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, fileTestKey, 0, KEY_ALL_ACCESS, &existing),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(existing, "missing"), ERROR_FILE_NOT_FOUND);
        // A value or key that exists cannot be deleted, but one that does not answers
        // ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(RegDeleteValueA(existing, "kept"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteKeyA(existing, "missing"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, fileTestKey), ERROR_ACCESS_DENIED);
        RegCloseKey(existing);

        // Restored so that the next pass, and TearDown, start from a writable state.
        fs::permissions(readOnly, before);
    }
}

// A deleted key is deleted whatever the store allows: every call through its handle says so.
TEST_F(StoreFileTest, aHandleToADeletedKeyAnswersKeyDeletedAlsoInAReadOnlyStore) {
    ASSERT_EQ(writeText("kept", "as it was"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    const std::string path = std::string(fileTestKey) + "\\gone";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &gone, nullptr),
              ERROR_SUCCESS);
    // The key is deleted while gone still refers to it, and only then does the store lose its
    // write permission.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
    fs::permissions(store(), fs::perms::owner_write, fs::perm_options::remove);

    HKEY child = nullptr;
    // Each call answers ERROR_KEY_DELETED, not ERROR_ACCESS_DENIED, although the store could not
    // be written.
    EXPECT_EQ(setValue(gone, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(gone, "v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(gone, ""), ERROR_KEY_DELETED);
    EXPECT_EQ(
        RegCreateKeyExA(gone, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_KEY_DELETED);
    // Write permission is given back so later writes and the cleanup are not refused.
    fs::permissions(store(), fs::perms::owner_write, fs::perm_options::add);
    RegCloseKey(gone);
}

TEST_F(StoreFileTest, aStoreThatCannotBeOpenedFailsWritesAndReadsAsEmpty) {
    struct Case {
        const char* what;
        fs::path inTheWay;
        bool folder;
    };
    // In one case a file blocks the folder; in the other, a folder blocks the store file.
    const Case cases[] = {
        {"a file where the folder belongs", folder(), false},
        {"a folder where the store belongs", store(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the helper folder, then puts only the obstacle in place.
        fs::remove_all(folder());
        fs::create_directories(c.inTheWay.parent_path());
        if (c.folder)
            fs::create_directory(c.inTheWay);
        else
            replaceFile(c.inTheWay, "in the way");

        // The write answers ERROR_CANTOPEN, the read finds nothing, and the obstacle is not
        // removed.
        EXPECT_EQ(writeText("v", "x"), ERROR_CANTOPEN);
        EXPECT_EQ(readValue("v").result, ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(fs::exists(c.inTheWay)) << "left as it was";
    }
}

// ---------------------------------------------------------------------------------------------
// Another process holding the store, and damage met by two processes at once

// What another program instance changes in the value while it holds the store.
std::string changeOf(const char* name, const std::string& text) {
    // text and name are put inside SQL quotes, so callers pass text without quote characters.
    return std::string("UPDATE registry_values SET data = CAST('") + text +
           "' AS BLOB) WHERE name = '" + name + "'";
}

TEST_F(StoreFileTest, theCallsOfAnActionGiveUpOnAHeldStoreTogetherAndLoseNothing) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    ASSERT_EQ(writeText("theirs", "old"), ERROR_SUCCESS);
    // The holder locks the store with BEGIN EXCLUSIVE and has its own change pending.
    StoreHolder holder(store(), "BEGIN EXCLUSIVE", changeOf("theirs", "new"));
    ASSERT_TRUE(holder.holding());
    {
        // Alone, each of these calls would wait for the holder as long as an action may.
        const SettingsAction action(std::chrono::milliseconds(200));
        for (int call = 0; call < 10; ++call) {
            // Each write fails while the holder keeps the store; the read, too, finds nothing
            // under an exclusive lock.
            EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
            EXPECT_EQ(readValue("kept").result, ERROR_FILE_NOT_FOUND) << "reads as nothing";
        }
    }
    EXPECT_TRUE(holder.letGo()) << "every call gave up while the store was held";

    // The refused writes left "kept" unchanged, and the holder's own change was committed.
    EXPECT_EQ(readValue("kept").data, bytesOf("as before"));
    EXPECT_EQ(readValue("theirs").data, bytesOf("new"));
    // Failing on a held store does not set the store aside.
    EXPECT_TRUE(setAside().empty()) << "a held store is not a damaged one";
    EXPECT_EQ(writeText("kept", "changed"), ERROR_SUCCESS);
}

TEST_F(StoreFileTest, aCallOutsideAnyActionGivesUpOnAHeldStoreByItself) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    // BEGIN IMMEDIATE takes only SQLite's reserved lock, which blocks other writers but not
    // readers.
    StoreHolder holder(store(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.holding());

    // No SettingsAction is active here, so the call gives up by itself.
    EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("kept").data, bytesOf("as before")) << "a writer's lock lets reads through";
    EXPECT_TRUE(holder.letGo()) << "the call gave up while the store was held";
    EXPECT_EQ(writeText("kept", "changed"), ERROR_SUCCESS);
}

// The messages the store reports while this lives.
class StoreLogCapture {
public:
    // setStoreLogHook is given a lambda without captures, so the messages reach this object
    // through the static sink. Only one capture may be alive at a time.
    StoreLogCapture() {
        sink = &messages;
        setStoreLogHook([](const char* message) { sink->push_back(message); });
    }
    // The hook is removed before the sink is cleared, so no message can arrive through a null
    // sink.
    ~StoreLogCapture() {
        setStoreLogHook(nullptr);
        sink = nullptr;
    }
    // Not copyable: sink points into this very object's messages.
    StoreLogCapture(const StoreLogCapture&) = delete;
    StoreLogCapture& operator=(const StoreLogCapture&) = delete;

    std::vector<std::string> messages;

private:
    static inline std::vector<std::string>* sink = nullptr;
};

// Counts the messages that contain part anywhere.
size_t countContaining(const std::vector<std::string>& messages, std::string_view part) {
    return size_t(std::count_if(messages.begin(), messages.end(), [part](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

TEST_F(StoreFileTest, aLockGivenUpAndADamagedStoreSetAsideAreReported) {
    ASSERT_EQ(writeText("kept", "as before"), ERROR_SUCCESS);
    StoreLogCapture log;
    {
        StoreHolder holder(store(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(holder.holding());
        const SettingsAction action(std::chrono::milliseconds(50));
        // Three writes within one action, and each gives up on the held store.
        for (int call = 0; call < 3; ++call)
            EXPECT_NE(writeText("kept", "changed"), ERROR_SUCCESS);
        EXPECT_TRUE(holder.letGo());
    }
    EXPECT_EQ(countContaining(log.messages, "gave up waiting for its lock"), 1u)
        << "once for the action, however many of its calls gave up";

    // The whole file is overwritten at its original length, so the next write meets damage and
    // sets the file aside.
    replaceFile(store(), std::string(fileContents(store()).size(), '\x5A'));
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    const std::vector<fs::path> aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    // The report names the exact path the file was moved to.
    EXPECT_EQ(countContaining(log.messages, "is damaged; set aside as " + aside.front().string()),
              1u);
    // No message may contain the stored text, "as before".
    for (const std::string& message : log.messages)
        EXPECT_EQ(message.find("as before"), std::string::npos) << "no value in the log";
}

// Leaves a store that claims its schema but has lost its tables.
void dropTables(const fs::path& store) {
    sqlite3* db = nullptr;
    // READWRITE without CREATE, so a missing file fails the assertion instead of becoming an empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE registry_values; DROP TABLE registry_keys", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(StoreFileTest, aStoreThatLostItsTablesIsDamagedAndSetAside) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    // The file stays a valid database, but without the two tables.
    dropTables(store());

    // Reads find nothing, and the first write sets the store aside and then fails; the second
    // write succeeds on a fresh store.
    EXPECT_EQ(readValue("old").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(writeText("new", "after"), ERROR_BADDB);
    EXPECT_EQ(setAside().size(), 1u);
    EXPECT_EQ(writeText("new", "after"), ERROR_SUCCESS);
    EXPECT_EQ(readValue("new").data, bytesOf("after"));
}

// Compares device and inode through stat, which follows a /proc/<pid>/fd link to the file it
// stands for.
bool sameFile(const fs::path& one, const fs::path& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the process keeps the file open: seen twice, so not just a glance at it.
bool keepsOpen(pid_t process, const fs::path& file) {
    // Lists the process's open descriptors; if the process has gone, the error is ignored and
    // nothing is found.
    const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
    const auto hasOpen = [&] {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, ignored)) {
            if (sameFile(entry.path(), file))
                return true;
        }
        return false;
    };
    if (!hasOpen())
        return false;
    // The second look, 50 ms later, tells a file the process keeps open from one it only opened
    // briefly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return hasOpen();
}

TEST_F(StoreFileTest, aDamagedStoreAlreadySetAsideByAnotherProcessLeavesTheFreshOneAlone) {
    ASSERT_EQ(writeText("old", "before"), ERROR_SUCCESS);
    // The store is damaged before any writer meets it.
    dropTables(store());
    const fs::path damaged = folder() / "registry.sqlite3.damaged-elsewhere";
    // Holding the store keeps the child's write waiting after it has opened the file.
    StoreHolder holder(store(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.holding());

    // A writer opens the damaged store and waits for the holder before it meets the damage.
    const pid_t writer = forkChild([] {
        const SettingsAction patient(std::chrono::seconds(60));
        return writeText("late", "lost") == ERROR_BADDB;
    });
    // Waits until the child keeps the store open, or has already ended.
    while (waitpid(writer, nullptr, WNOHANG) == 0 && !keepsOpen(writer, store()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Meanwhile another process has met the damage too, set the store aside and started anew.
    fs::rename(store(), damaged);
    // The parent's write creates the fresh store at the path the damaged file left.
    ASSERT_EQ(writeText("fresh", "kept"), ERROR_SUCCESS);
    EXPECT_TRUE(holder.letGo());
    EXPECT_TRUE(childSucceeded(writer)) << "the writer met the damage";

    EXPECT_EQ(readValue("fresh").data, bytesOf("kept"));
    // The only file set aside is the one renamed here, so the child set nothing aside and left the
    // fresh store alone.
    EXPECT_EQ(setAside(), std::vector<fs::path>{damaged});
}

// Keeps the permission bits, including setuid, setgid and sticky; a failed stat gives 0.
mode_t permissionsOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(StoreFileTest, theStoreItsJournalAndTheFoldersMadeForItAreTheOwnersOnly) {
    // With umask 022, files would otherwise come out as 0644 and folders as 0755, so stricter
    // modes must come from the store itself.
    const mode_t savedMask = umask(022);
    const fs::path config = m_config / "made" / "config";
    // Neither folder exists yet, so the store's write creates both.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    const fs::path store = config / "veltrano-helper" / "registry.sqlite3";
    {
        // The journal exists while the holder's change is not committed.
        StoreHolder holder(store, "BEGIN IMMEDIATE", changeOf("v", "2"));
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(permissionsOf(fs::path(store) += "-journal"), 0600u);
    }
    // The umask is restored before the checks, so a failed expectation cannot leave 022 behind.
    umask(savedMask);

    EXPECT_EQ(permissionsOf(store), 0600u);
    // The store created all three folders, and each is for the owner only.
    for (const fs::path& folder : {m_config / "made", config, store.parent_path()}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(permissionsOf(folder), 0700u);
    }
}

TEST_F(StoreFileTest, aStoreLeftReadableByOthersIsMadePrivateByTheNextWrite) {
    ASSERT_EQ(writeText("v", "1"), ERROR_SUCCESS);
    // The folder and the file are loosened, as if another program had changed them.
    fs::permissions(folder(), fs::perms(0755));
    fs::permissions(store(), fs::perms(0644));

    // An ordinary write sets the folder back to 0700 and the store back to 0600.
    ASSERT_EQ(writeText("v", "2"), ERROR_SUCCESS);
    EXPECT_EQ(permissionsOf(folder()), 0700u);
    EXPECT_EQ(permissionsOf(store()), 0600u);
}

#endif // _WIN32

} // namespace

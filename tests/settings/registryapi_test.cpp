// The registry functions of winreg.h as Win32 defines them: our SQLite store off Windows, the
// platform's own on Windows (run under Wine here). Where Wine differs from Windows and the store, a
// test says what it checks on each side. What only the store does is in registrystore_test.cpp.

#include "settings/settingsaction.h"
#include "settings/winreg.h"
#include "tests/settings/rawregistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Decided when compiling, not at run time: a _WIN32 build calls the platform's registry, under
// Windows or Wine, and any other build calls the store. Tests use it where Windows and the store
// answer differently on purpose, such as reusing a closed handle's number or mirroring machine
// classes.
bool runningOnWindows() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

// Tells Wine from Windows at run time, because Wine's ntdll exports wine_get_version and Windows'
// does not. Off Windows the store is running, so the answer is false there.
bool runningUnderWine() {
#ifdef _WIN32
    // GetModuleHandleA only looks up a module that is already loaded and takes no reference, so
    // nothing has to be freed afterwards.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// ---------------------------------------------------------------------------------------------
// Reading values

TEST_F(RegistryTest, queryValueAnswersSizesAndCodesLikeWin32) {
    // The trailing zero makes the value four bytes long, so the buffer sizes 3 and 4 below fall on
    // either side of it. "empty" is a value of zero bytes.
    const ByteArray four = {'a', 'b', 'c', 0};
    ASSERT_EQ(setValue(m_key, "four", REG_BINARY, four), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "empty", REG_BINARY, {}), ERROR_SUCCESS);

    // bufferSize is what size holds going into the call, and size is what it must hold afterwards,
    // so each case checks the in/out size.
    struct Case {
        const char* what;
        const char* name;
        bool withBuffer;
        DWORD bufferSize;
        LONG result;
        DWORD size;
    };
    // Worked example: "buffer one byte short" passes 3 for a 4-byte value and gets ERROR_MORE_DATA
    // with size raised to 4. A missing value leaves a buffer's size at 16, but a size query
    // without a buffer sets it to 0.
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
        // The buffer is filled with 0xEE and the type with 0xFFFF, so bytes or a type that the
        // call never wrote cannot pass for zeros.
        ByteArray buffer(16, 0xEE);
        DWORD type = 0xFFFF;
        DWORD size = c.bufferSize;
        EXPECT_EQ(RegQueryValueExA(m_key, c.name, nullptr, &type,
                                   c.withBuffer ? buffer.data() : nullptr, &size),
                  c.result);
        EXPECT_EQ(size, c.size);
        // A missing value's type is not checked, because the call answers no type for it.
        if (c.result != ERROR_FILE_NOT_FOUND) {
            EXPECT_EQ(type, REG_BINARY);
        }
        // Only "buffer that fits" has both a buffer and the full 4-byte size, so only that case
        // compares bytes. The empty value's size of 0 skips the comparison.
        if (c.result == ERROR_SUCCESS && c.withBuffer && c.size == four.size()) {
            EXPECT_EQ(ByteArray(buffer.begin(), buffer.begin() + size), four);
        }
    }
}

TEST_F(RegistryTest, aNullValueNameIsTheDefaultValueForSetQueryAndDelete) {
    // The explicit length keeps the terminator, so the value is "unnamed" plus its NUL, eight
    // bytes.
    const ByteArray text = bytesOf(std::string_view("unnamed\0", 8));
    ASSERT_EQ(setValue(m_key, nullptr, REG_SZ, text), ERROR_SUCCESS);
    // A null name and an empty name reach the same default value, and enumeration lists that value
    // under the empty name.
    EXPECT_EQ(queryValue(m_key, "").data, text);
    EXPECT_EQ(queryValue(m_key, nullptr).data, text);
    EXPECT_EQ(valueNames(m_key), std::vector<std::string>{""});

    ASSERT_EQ(RegDeleteValueA(m_key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(m_key, "").result, ERROR_FILE_NOT_FOUND);
    // A second delete of the default value answers not found, as it would for any named value.
    EXPECT_EQ(RegDeleteValueA(m_key, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, valuesComeBackWithTheirTypeAndBytes) {
    struct Case {
        const char* name;
        DWORD type;
        ByteArray data;
    };
    // Each type keeps its exact bytes: embedded zeros, an empty REG_NONE, the default value and a
    // UTF-8 name. The DWORD bytes 02 01 00 00 are 0x102 little-endian, and the big-endian case
    // stores the same number the other way round. The name literal is split after its escapes
    // because "\x9F" followed directly by "e" would be read as one longer hex escape.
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
    // Every value is set before any is read, so each read also shows that the later writes left
    // earlier values intact.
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
    // bytesOf("abc") takes three bytes and no terminator, because a string_view built from a
    // literal stops at its NUL.
    ASSERT_EQ(setValue(m_key, "bare", REG_SZ, bytesOf("abc")), ERROR_SUCCESS);
    const QueriedValue value = queryValue(m_key, "bare");
    EXPECT_EQ(value.result, ERROR_SUCCESS);
    // The store gives back the 3 bytes as written, while Wine gives back 4 bytes with the NUL it
    // appended.
    const ByteArray expected =
        runningUnderWine() ? bytesOf(std::string_view("abc\0", 4)) : bytesOf("abc");
    EXPECT_EQ(value.data, expected);
}

// ---------------------------------------------------------------------------------------------
// Names and paths

TEST_F(RegistryTest, namesMatchWhateverTheCaseAndKeepTheirFirstSpelling) {
    // Writing "LOGIN" after "Login" overwrites the same value, because names match whatever their
    // case. Enumeration keeps the first spelling for both the value and the key.
    RegCloseKey(createKey(m_key, "MixedCase\\Inner"));
    ASSERT_EQ(setValue(m_key, "Login", REG_SZ, bytesOf(std::string_view("first\0", 6))),
              ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "LOGIN", REG_SZ, bytesOf(std::string_view("second\0", 7))),
              ERROR_SUCCESS);

    EXPECT_TRUE(keyExists(m_key, "mixedcase\\INNER"));
    EXPECT_EQ(subkeyNames(m_key), std::vector<std::string>{"MixedCase"});
    EXPECT_EQ(valueNames(m_key), std::vector<std::string>{"Login"});
    EXPECT_EQ(queryValue(m_key, "login").data, bytesOf(std::string_view("second\0", 7)));

    DWORD disposition = 0;
    // The disposition shows that "MIXEDCASE" opened the existing key instead of making a second
    // one that differs only in case.
    RegCloseKey(createKey(m_key, "MIXEDCASE", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, createMakesTheWholePathAndReportsWhetherItWasNew) {
    DWORD disposition = 0;
    // One call creates all three levels a, b and c. Creating "a\b\d" afterwards reports only d as
    // new, since a and b already exist.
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
    // A trailing backslash and a doubled backslash still open a\b\c. A missing last level answers
    // not found, and a leading backslash is refused as a bad path name.
    const Case cases[] = {
        {"a\\b\\c", ERROR_SUCCESS},     {"A\\B\\C\\", ERROR_SUCCESS},
        {"a\\\\b\\c", ERROR_SUCCESS},   {"a\\b\\missing", ERROR_FILE_NOT_FOUND},
        {"\\a\\b", ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(m_key, c.path, 0, KEY_READ, &key), c.result);
        // The handle is set only when the open succeeds, so only then is it closed.
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
    }
}

TEST_F(RegistryTest, anEmptyOrMissingSubkeyOpensTheKeyItself) {
    ASSERT_EQ(setValue(m_key, "here", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // The cast gives the braced list a single element type, const char*; a bare nullptr next to ""
    // would not deduce one.
    for (const char* subkey : {static_cast<const char*>(nullptr), ""}) {
        HKEY same = nullptr;
        ASSERT_EQ(RegOpenKeyExA(m_key, subkey, 0, KEY_READ, &same), ERROR_SUCCESS);
        EXPECT_EQ(queryValue(same, "here").result, ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);

        HKEY root = nullptr;
        // With no subkey, opening HKEY_CURRENT_USER yields the root itself, and the test key's
        // full path is found below that handle.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &root), ERROR_SUCCESS);
        EXPECT_TRUE(keyExists(root, m_path.c_str()));
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    }
}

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
        // A 255-character name is valid but absent, so open answers not found while create
        // succeeds. For longer names, open, create and delete all refuse with the same code.
        EXPECT_EQ(RegOpenKeyExA(m_key, name.c_str(), 0, KEY_READ, &key),
                  c.result == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : c.result);
        EXPECT_EQ(RegCreateKeyExA(m_key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  c.result);
        if (c.result == ERROR_SUCCESS)
            RegCloseKey(key);
        // Deleting the 255-character key removes the only one ever created, so no subkey remains;
        // refused names never make a key.
        EXPECT_EQ(RegDeleteKeyA(m_key, name.c_str()), c.result);
    }
    EXPECT_TRUE(subkeyNames(m_key).empty());
}

TEST_F(RegistryTest, valueNamesLongerThan16383CharactersAreRefused) {
    const ByteArray data = {1, 0, 0, 0};
    // 16383 characters is the longest value name that is accepted.
    const std::string longest(16383, 'v');
    ASSERT_EQ(setValue(m_key, longest.c_str(), REG_DWORD, data), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(m_key, longest.c_str()).data, data);
    EXPECT_EQ(RegDeleteValueA(m_key, longest.c_str()), ERROR_SUCCESS);

    for (const size_t length : {16384, 20000}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'v');
        EXPECT_EQ(setValue(m_key, name.c_str(), REG_DWORD, data), ERROR_INVALID_PARAMETER);
        // For a name that is too long, only the write refuses with invalid parameter. Query and
        // delete simply find no such value.
        EXPECT_EQ(queryValue(m_key, name.c_str()).result, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteValueA(m_key, name.c_str()), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_TRUE(valueNames(m_key).empty());
}

// ---------------------------------------------------------------------------------------------
// Handles and access

TEST_F(RegistryTest, handlesThatAreNotOpenAnswerInvalidHandle) {
    // Closing a handle a second time answers invalid handle.
    HKEY closed = createKey(m_key, "closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    // The handles are null, a number never handed out, and off Windows the closed one. Every
    // registry call below must answer ERROR_INVALID_HANDLE for each of them, RegCloseKey included.
    std::vector<HKEY> notOpen = {nullptr, reinterpret_cast<HKEY>(std::intptr_t(0x1235))};
    // Windows may hand a closed handle's number out again; the store never does.
    if (!runningOnWindows())
        notOpen.push_back(closed);

    for (const HKEY key : notOpen) {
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
    ASSERT_EQ(RegDeleteKeyA(m_key, "gone"), ERROR_SUCCESS);

    // The lambda runs before and after the key is created again at the same path. This shows that
    // a handle stays bound to the key it opened, not to that key's path.
    const auto expectDeleted = [&] {
        HKEY opened = nullptr;
        char name[16];
        DWORD length = sizeof name;
        DWORD count = 0;
        // Size starts at 7 so the check can show the deleted key's query resets it to 0.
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
        // Even an empty subkey, which otherwise opens the key itself, answers that the key was
        // deleted.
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
    HKEY again = createKey(m_key, "gone");
    ASSERT_EQ(setValue(again, "v", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(createKey(again, "child"));
    {
        SCOPED_TRACE("created again");
        expectDeleted();
    }
    // A handle to the new key reads 3, so the writes of 2 attempted through the old handle never
    // reached it.
    EXPECT_EQ(queryValue(again, "v").data, (ByteArray{3, 0, 0, 0}));
    // Closing a handle to a deleted key still succeeds and frees it.
    EXPECT_EQ(RegCloseKey(gone), ERROR_SUCCESS);
    RegCloseKey(again);
}

// Predefined roots answer queries, and closing one succeeds every time without invalidating it,
// unlike an opened handle.
TEST(RegistryRoots, predefinedRootsAreValidAndNeverClose) {
    for (const HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                            HKEY_CURRENT_CONFIG}) {
        DWORD subkeys = 0;
        EXPECT_EQ(RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, aHandleAllowsOnlyWhatItWasOpenedFor) {
    ASSERT_EQ(setValue(m_key, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(createKey(m_key, "child"));
    char name[16];

    HKEY queryOnly = nullptr;
    // Opened for querying values only: a query works, while setting a value and enumerating
    // subkeys are denied.
    ASSERT_EQ(RegOpenKeyExA(m_key, "", 0, KEY_QUERY_VALUE, &queryOnly), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(queryOnly, "v").result, ERROR_SUCCESS);
    EXPECT_EQ(setValue(queryOnly, "v", REG_DWORD, {2, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyA(queryOnly, 0, name, sizeof name), ERROR_ACCESS_DENIED);
    RegCloseKey(queryOnly);

    HKEY enumerateOnly = nullptr;
    // Opened for enumerating subkeys only: the enumeration works, while querying a value is
    // denied.
    ASSERT_EQ(RegOpenKeyExA(m_key, "", 0, KEY_ENUMERATE_SUB_KEYS, &enumerateOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyA(enumerateOnly, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_EQ(queryValue(enumerateOnly, "v").result, ERROR_ACCESS_DENIED);
    RegCloseKey(enumerateOnly);

    // The refused write left the value at 1.
    EXPECT_EQ(queryValue(m_key, "v").data, (ByteArray{1, 0, 0, 0}));
}

// On Windows and Wine, a key under HKLM\SOFTWARE\Classes also shows under HKEY_CLASSES_ROOT; in
// the store the two are separate. This test has no per-test key, so it deletes its own key at the
// end.
TEST(RegistryRoots, classesRootIsItsOwnKeyInTheStoreAndMirrorsMachineClassesOnWindows) {
    const std::string name = "VeltranoStoreTests.Mirror";
    RegCloseKey(createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\" + name));
    EXPECT_EQ(keyExists(HKEY_CLASSES_ROOT, name.c_str()), runningOnWindows());
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + name).c_str()),
              ERROR_SUCCESS);
}

TEST(RegistryConnect, theLocalMachineIsTheRootItselfAndRemoteOnesAreUnreachable) {
    // A null or empty machine name means this machine, and the handle handed back is the root
    // itself.
    for (const char* local : {static_cast<const char*>(nullptr), ""}) {
        HKEY connected = nullptr;
        EXPECT_EQ(RegConnectRegistryA(local, HKEY_CURRENT_USER, &connected), ERROR_SUCCESS);
        EXPECT_EQ(connected, HKEY_CURRENT_USER);
    }
    HKEY remote = nullptr;
    // A name with leading backslashes points to another machine and answers ERROR_BAD_NETPATH.
    EXPECT_EQ(RegConnectRegistryA("\\\\veltrano-no-such-host", HKEY_LOCAL_MACHINE, &remote),
              ERROR_BAD_NETPATH);
}

TEST_F(RegistryTest, handlesCanBeUsedFromSeveralThreadsAtOnce) {
    constexpr int threadCount = 4;
    constexpr int valuesPerThread = 25;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread opens its own subkey anew for every value, so creates, writes and closes
        // from four threads interleave below m_key.
        threads.emplace_back([&, t] {
            // The action lets each thread wait up to kPatientWriter for the store, so contention
            // delays calls instead of failing them.
            const SettingsAction patient(kPatientWriter);
            for (int i = 0; i < valuesPerThread; ++i) {
                HKEY key = nullptr;
                const std::string name = std::to_string(t) + "-" + std::to_string(i);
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

    EXPECT_EQ(failures, 0);
    for (int t = 0; t < threadCount; ++t) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(m_key, ("thread" + std::to_string(t)).c_str(), 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        DWORD values = 0;
        // Each subkey must hold all 25 values, which shows that no concurrent write was lost.
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(values, DWORD(valuesPerThread));
        RegCloseKey(key);
    }
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST_F(RegistryTest, deleteKeyRemovesLeavesOnly) {
    HKEY leaf = createKey(m_key, "parent\\leaf");
    ASSERT_EQ(setValue(leaf, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(leaf);

    // A missing key answers not found. A key that still has a subkey is refused with access denied
    // and stays in place.
    EXPECT_EQ(RegDeleteKeyA(m_key, "missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(m_key, "parent"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(keyExists(m_key, "parent\\leaf"));

    // The path's case does not matter when deleting.
    EXPECT_EQ(RegDeleteKeyA(m_key, "PARENT\\leaf"), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(m_key, "parent\\leaf"));
    // Re-creating the leaf gives an empty key, because its value was deleted along with it.
    leaf = createKey(m_key, "parent\\leaf");
    EXPECT_EQ(queryValue(leaf, "v").result, ERROR_FILE_NOT_FOUND) << "values go with their key";
    RegCloseKey(leaf);
    // A null subkey name is refused instead of deleting m_key itself.
    EXPECT_EQ(RegDeleteKeyA(m_key, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, deleteValueTreatsTheDefaultValueLikeAnyOther) {
    // Named and default values go through the same steps: not found, set, deleted, then not found
    // again.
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
    // Worked example: upper-cased, "_" (0x5F) sorts after "A" to "Z" (0x41–0x5A), giving A, AAB,
    // A_B, B. Lower-cased, it sorts before "a" to "z" (0x61 on), giving a, a_b, aab, b.
    for (const char* name : {"b", "a_b", "AAB", "A"})
        RegCloseKey(createKey(m_key, name));
    // A deliberate difference: Windows and the store compare upper-cased names, which puts "_"
    // after the letters; Wine compares lower-cased ones.
    const std::vector<std::string> expected =
        runningUnderWine() ? std::vector<std::string>{"A", "a_b", "AAB", "b"}
                           : std::vector<std::string>{"A", "AAB", "a_b", "b"};
    EXPECT_EQ(subkeyNames(m_key), expected);
}

// zeta, alpha and Mid are created in that order. ZETA overwrites zeta in place and keeps its
// spelling, while alpha is deleted and re-created, so it moves last.
TEST_F(RegistryTest, valuesComeInCreationOrderExceptUnderWine) {
    for (const char* name : {"zeta", "alpha", "Mid"})
        ASSERT_EQ(setValue(m_key, name, REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "ZETA", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(m_key, "alpha"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "alpha", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);

    // A deliberate difference: Windows and the store keep creation order; an overwritten value
    // keeps its place, a deleted and recreated one goes last. Wine hands values out by name.
    const std::vector<std::string> expected =
        runningUnderWine() ? std::vector<std::string>{"alpha", "Mid", "zeta"}
                           : std::vector<std::string>{"zeta", "Mid", "alpha"};
    EXPECT_EQ(valueNames(m_key), expected);
}

TEST_F(RegistryTest, enumKeyNeedsRoomForTheTerminator) {
    // A 255-character name needs 256 bytes with its NUL, so a buffer of 255 answers
    // ERROR_MORE_DATA. Index 1 is past the only subkey.
    const std::string longest(255, 'k');
    RegCloseKey(createKey(m_key, longest));
    char buffer[256];
    EXPECT_EQ(RegEnumKeyA(m_key, 0, buffer, 255), ERROR_MORE_DATA);
    ASSERT_EQ(RegEnumKeyA(m_key, 0, buffer, 256), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), longest);
    EXPECT_EQ(RegEnumKeyA(m_key, 1, buffer, 256), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, enumValueTakesTheBufferSizeAndGivesBackTheNameLength) {
    const ByteArray data = {1, 2, 3, 4, 5};
    ASSERT_EQ(setValue(m_key, "name", REG_BINARY, data), ERROR_SUCCESS);

    char name[8];
    // The length 4 fits the four characters of "name" but not the terminator.
    DWORD length = 4;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    // The name now fits, but the data buffer of 4 is short for 5 bytes, so the call sets size to
    // the 5 bytes needed.
    length = 5;
    DWORD type = 0;
    BYTE buffer[8] = {};
    DWORD size = 4;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, &type, buffer, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);

    // length is in/out, so it is reset before each call. On success it returns 4, the name's
    // length without the terminator.
    length = 5;
    size = sizeof buffer;
    ASSERT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(ByteArray(buffer, buffer + size), data);

    length = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, keyInfoCountsAndMeasuresWithoutTerminators) {
    // The default value's name is empty, so the longest name stays 0 although one value exists.
    ASSERT_EQ(setValue(m_key, "", REG_BINARY, {1}), ERROR_SUCCESS);
    KeyInfo info = keyInfo(m_key);
    EXPECT_EQ(info.result, ERROR_SUCCESS);
    EXPECT_EQ(info.values, 1u);
    EXPECT_EQ(info.longestValueName, 0u) << "only the default value";

    // Worked example: "longer sub" has 10 characters, "seven c" has 7, and its 12 bytes are the
    // longest data. The three values are the default, "seven c" and "v".
    RegCloseKey(createKey(m_key, "sub"));
    RegCloseKey(createKey(m_key, "longer sub"));
    ASSERT_EQ(setValue(m_key, "seven c", REG_BINARY, ByteArray(12, 7)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(m_key, "v", REG_BINARY, ByteArray(3, 1)), ERROR_SUCCESS);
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
    // Names match whatever their case. An undefined reference stays as written, and the "%" that
    // closed it does not open the next reference. "%%" is no escape, and a lone or trailing "%"
    // stays.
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
        // The needed size counts the terminator, so "val" needs 4. A null buffer and a buffer one
        // short both answer the needed size; only the exact buffer receives the text.
        const DWORD needed = static_cast<DWORD>(std::strlen(c.expanded) + 1);
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, nullptr, 0), needed);
        std::vector<char> small(needed, '#');
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, small.data(), needed - 1), needed);
        std::vector<char> exact(needed, '#');
        EXPECT_EQ(ExpandEnvironmentStringsA(c.text, exact.data(), needed), needed);
        EXPECT_STREQ(exact.data(), c.expanded);
    }
}

// A variable's name ends at its first "="; getenv would find "A=B" in "A=B=C".
TEST(ExpandEnvironmentStrings, aNameWithAnEqualsSignIsNoVariable) {
    // The environment then holds the entry "name=left=right", which begins with the whole
    // asked-for text "name=left". The reference must still stay as written, because a name ends at
    // its first "=".
    setEnvironment("VELTRANO_TEST_PAIR", "left=right");
    EXPECT_EQ(expanded("%VELTRANO_TEST_PAIR=left%"), "%VELTRANO_TEST_PAIR=left%");
    EXPECT_EQ(expanded("%VELTRANO_TEST_PAIR%"), "left=right");
}

} // namespace

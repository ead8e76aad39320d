#pragma once

// The registry as the tests see it without cRegistry: keys and values planted, read and listed
// with the registry functions themselves, and removed again after a test. Every test works below
// a key of its own, so that the tests can also share the one registry of a Wine prefix.

#include "settings/cregistry.h"
#include "settings/winreg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

inline ByteArray bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Sets a variable of this process's environment, where ExpandEnvironmentStringsA also finds it.
inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline HKEY createKey(HKEY parent, const std::string& path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, disposition);
    EXPECT_EQ(result, ERROR_SUCCESS) << "creating " << path;
    return key;
}

inline LONG setValue(HKEY key, const char* name, DWORD type, const ByteArray& data) {
    return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

inline void plantValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                       const ByteArray& data) {
    HKEY key = createKey(root, path);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(setValue(key, name.c_str(), type, data), ERROR_SUCCESS);
    RegCloseKey(key);
}

struct QueriedValue {
    LONG result = -1;
    DWORD type = REG_NONE;
    ByteArray data;
};

// A value read with a size query first, then into a buffer of that size.
inline QueriedValue queryValue(HKEY key, const char* name) {
    QueriedValue value;
    DWORD size = 0;
    value.result = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
    if (value.result != ERROR_SUCCESS)
        return value;
    value.data.resize(size);
    value.result = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
    return value;
}

struct StoredValue {
    DWORD type = 0;
    ByteArray data;
    bool operator==(const StoredValue&) const = default;
};

inline void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << "type " << value.type << ", bytes " << ::testing::PrintToString(value.data);
}

// What the registry holds, read without cRegistry; nothing when the value is missing.
inline std::optional<StoredValue> storedValue(HKEY root, const std::string& path,
                                              const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    const QueriedValue value = queryValue(key, name.c_str());
    RegCloseKey(key);
    if (value.result != ERROR_SUCCESS)
        return std::nullopt;
    return StoredValue{value.type, value.data};
}

inline StoredValue textValue(DWORD type, const std::string& text) {
    return {type, bytesOf(text + '\0')};
}

inline std::vector<std::string> subkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    while (RegEnumKeyA(key, static_cast<DWORD>(names.size()), name, sizeof name) == ERROR_SUCCESS)
        names.emplace_back(name);
    return names;
}

inline std::vector<std::string> valueNames(HKEY key) {
    std::vector<std::string> names;
    for (;;) {
        char name[512];
        DWORD length = sizeof name;
        if (RegEnumValueA(key, static_cast<DWORD>(names.size()), name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(name, length);
    }
}

struct KeyInfo {
    LONG result = -1;
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
};

inline KeyInfo keyInfo(HKEY key) {
    KeyInfo info;
    char className[4] = "zz";
    DWORD classLength = 0;
    info.result = RegQueryInfoKeyA(key, className, &classLength, nullptr, &info.subkeys,
                                   &info.longestSubkey, nullptr, &info.values,
                                   &info.longestValueName, &info.longestData, nullptr, nullptr);
    return info;
}

inline bool keyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline void deleteTree(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    for (const std::string& child : subkeyNames(key))
        deleteTree(key, child);
    RegCloseKey(key);
    RegDeleteKeyA(root, path.c_str());
}

// A key of the running test's own under HKEY_CURRENT_USER, open in m_key, removed afterwards.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = std::string("Software\\VeltranoStoreTests\\") +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        deleteTree(HKEY_CURRENT_USER, m_path);
        m_key = createKey(HKEY_CURRENT_USER, m_path);
        ASSERT_NE(m_key, nullptr);
    }
    void TearDown() override {
        RegCloseKey(m_key);
        deleteTree(HKEY_CURRENT_USER, m_path);
    }

    std::string m_path;
    HKEY m_key = nullptr;
};

// Writers that contend on purpose: what counts is that nothing is lost, so each waits for the
// store as long as it takes instead of a user action's few seconds.
constexpr std::chrono::minutes kPatientWriter{1};

// ExpandEnvironmentStringsA's answer in a buffer of the size it asks for.
inline std::string expanded(const char* text) {
    std::vector<char> buffer(ExpandEnvironmentStringsA(text, nullptr, 0));
    ExpandEnvironmentStringsA(text, buffer.data(), static_cast<DWORD>(buffer.size()));
    return buffer.data();
}

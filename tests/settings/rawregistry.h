#pragma once

// The registry as the tests see it without cRegistry: values planted and read back with the
// registry functions themselves, and keys removed again after a test.

#include "settings/cregistry.h"
#include "settings/winreg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

struct StoredValue {
    DWORD type = 0;
    ByteArray data;
    bool operator==(const StoredValue&) const = default;
};

inline void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << "type " << value.type << ", bytes " << ::testing::PrintToString(value.data);
}

inline ByteArray bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

inline void plantValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                       const ByteArray& data) {
    HKEY key = nullptr;
    char noClass[] = "";
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, data.data(), DWORD(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// What the registry holds, read without cRegistry; nothing when the value is missing.
inline std::optional<StoredValue> storedValue(HKEY root, const std::string& path,
                                              const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size);
        result =
            RegQueryValueExA(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

inline StoredValue textValue(DWORD type, const std::string& text) {
    return {type, bytesOf(text + '\0')};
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
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return;
    std::vector<std::string> subkeys;
    char name[256];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index)
        subkeys.emplace_back(name);
    RegCloseKey(key);
    for (const auto& subkey : subkeys)
        deleteTree(root, path + "\\" + subkey);
    RegDeleteKeyA(root, path.c_str());
}

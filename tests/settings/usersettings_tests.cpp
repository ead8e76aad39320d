/*
 * Checks SaveUserSetting and GetUserSetting against the registry under HKEY_CURRENT_USER, using
 * raw registry helpers kept in this file to look at the stored types and bytes and to clear keys.
 * Each fixture gets a random application name, and TearDown deletes that tree recursively, so
 * tests share no values. Tests save through the settings API, then compare the raw stored bytes,
 * terminating NUL included, and the text read back.
 */
#include "settings/usersettings.h"
#include "settings/winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Type and raw bytes of one registry value; the defaulted == lets EXPECT_EQ compare both at once.
struct StoredValue {
    DWORD type = 0;
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << "type " << value.type << ", bytes " << ::testing::PrintToString(value.data);
}

// Asks once with no buffer to learn the size, then reads into a buffer of that size. For REG_SZ
// the size counts the terminating NUL, which is why the expectations append '\0'. Any failure,
// including a missing key or value, yields nullopt.
std::optional<StoredValue> storedValue(const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size);
        result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.data.data()), &size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// True when the key opens for querying; used to prove that a call created nothing.
bool keyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// RegDeleteKeyA cannot remove a key that still has subkeys, so the children go first, depth first.
// Their names are collected and the handle closed before any deletion, so deleting never shifts
// the enumeration index. A key that cannot be opened is left alone.
void deleteTree(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) !=
        ERROR_SUCCESS)
        return;
    std::vector<std::string> subkeys;
    // Registry key names are at most 255 characters, so 256 holds one together with its NUL.
    char name[256];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index)
        subkeys.emplace_back(name);
    RegCloseKey(key);
    for (const auto& subkey : subkeys)
        deleteTree(path + "\\" + subkey);
    RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

// The Windows run writes to a real registry: an application name of this test's own, removed after.
class UserSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { deleteTree("Software\\" + appName); }

    // A fresh random number per fixture keeps parallel or repeated runs on separate keys.
    const std::string appName = "VeltranoTest" + std::to_string(std::random_device{}());
    const std::string keyPath = "Software\\" + appName + "\\Veltrano";
};

TEST_F(UserSettingsTest, firstRunReadsEmptyAndCreatesNothing) {
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Login"), "");
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Password"), "");
    EXPECT_FALSE(keyExists("Software\\" + appName));
}

struct SavedText {
    const char* name;
    std::string text;
    DWORD storedType;
};

void PrintTo(const SavedText& row, std::ostream* out) {
    *out << row.name;
}

class SaveThenRead : public UserSettingsTest, public ::testing::WithParamInterface<SavedText> {};

TEST_P(SaveThenRead, readsBackExactlyWhatWasSaved) {
    SaveUserSetting(appName, "Veltrano", "Login", GetParam().text);

    // Example: "alice" must be stored as REG_SZ holding the five letters plus a NUL, six bytes in
    // all.
    EXPECT_EQ(storedValue(keyPath, "Login"),
              (StoredValue{GetParam().storedType, GetParam().text + '\0'}));
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Login"), GetParam().text);
}

// The Empty row requires that saving "" still writes a REG_SZ value of one NUL byte, rather than
// skipping the write.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaveThenRead,
    ::testing::Values(SavedText{"Plain", "alice", REG_SZ}, SavedText{"Empty", "", REG_SZ},
                      SavedText{"OuterBlanksKept", "  bob ", REG_SZ},
                      SavedText{"Utf8Bytes", "J\xC3\xB6rg", REG_SZ},
                      SavedText{"SinglePercent", "100%", REG_SZ},
                      // Stored as expandable text, yet the remembered text must not change.
                      SavedText{"EnvironmentReference", "%HOME%", REG_EXPAND_SZ},
                      SavedText{"ReferenceInsideText", "p%PATH%w&=+", REG_EXPAND_SZ}),
    [](const auto& info) { return std::string(info.param.name); });

// "%USER%" is first stored as REG_EXPAND_SZ; the plain text saved after it must switch the type
// back to REG_SZ.
TEST_F(UserSettingsTest, laterSaveReplacesEarlierOne) {
    SaveUserSetting(appName, "Veltrano", "Login", "%USER%");
    SaveUserSetting(appName, "Veltrano", "Login", "carol");
    EXPECT_EQ(storedValue(keyPath, "Login"), (StoredValue{REG_SZ, std::string("carol") + '\0'}));
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Login"), "carol");
}

// Writes REG_DWORD values directly, as another program might; GetUserSetting must render them as
// signed decimal text, so the value named Negative reads with a minus sign.
TEST_F(UserSettingsTest, numberStoredByOtherMeansReadsAsDecimalDigits) {
    HKEY key = nullptr;
    char noClass[] = "";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, noClass,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE minusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF};
    const BYTE big[] = {0x02, 0x01, 0x00, 0x00};
    RegSetValueExA(key, "Negative", 0, REG_DWORD, minusTwo, 4);
    RegSetValueExA(key, "Positive", 0, REG_DWORD, big, 4);
    RegCloseKey(key);

    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Negative"), "-2");
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Positive"), "258");
}

// Names are not trimmed: " Section " and "Key " are stored verbatim, so lookups with the trimmed
// names find nothing.
TEST_F(UserSettingsTest, namesAreUsedExactlyAsPassed) {
    SaveUserSetting(appName, " Section ", "Key ", "value");

    EXPECT_EQ(storedValue("Software\\" + appName + "\\ Section ", "Key "),
              (StoredValue{REG_SZ, std::string("value") + '\0'}));
    EXPECT_FALSE(keyExists("Software\\" + appName + "\\Section"));
    EXPECT_EQ(storedValue("Software\\" + appName + "\\ Section ", "Key"), std::nullopt);
    EXPECT_EQ(GetUserSetting(appName, "Section", "Key "), "");
}

#ifndef _WIN32
TEST_F(UserSettingsTest, failuresOfTheStoreAreSwallowed) {
    SaveUserSetting(appName, "Veltrano", "Login", "kept");
    const auto storeFile = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) /
                           "veltrano-helper" / "registry.sqlite3";
    // Our store refuses every write to a file without write bits, even for root.
    std::filesystem::permissions(storeFile,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);

    // Both saves fail, into an existing section and a new one, without throwing; afterwards the
    // old value and the absent section read as before.
    SaveUserSetting(appName, "Veltrano", "Login", "lost");
    SaveUserSetting(appName, "Elsewhere", "Login", "lost");
    EXPECT_EQ(GetUserSetting(appName, "Veltrano", "Login"), "kept");
    EXPECT_EQ(GetUserSetting(appName, "Elsewhere", "Login"), "");

    std::filesystem::permissions(storeFile, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}
#endif

} // namespace

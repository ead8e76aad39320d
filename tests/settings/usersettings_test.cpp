/*
 * Tests that SaveUserSetting and GetUserSetting keep text settings under
 * HKEY_CURRENT_USER\Software\<application>\<section>, through the registry calls of
 * settings/winreg.h, which off Windows write a store file under XDG_CONFIG_HOME. Each fixture
 * carries a random application name, and TearDown removes that whole tree, so tests neither see
 * nor leave each other's values. Most tests save through the settings API and then check two
 * things: the raw value with its registry type, and the text GetUserSetting gives back.
 */
#include "settings/usersettings.h"
#include "settings/winreg.h"
#include "tests/settings/rawregistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The Windows run writes to a real registry: an application name of this test's own, removed after.
class UserSettingsTest : public ::testing::Test {
protected:
    // Runs after every test, passed or failed, so the Software\<application> tree never outlives
    // its test.
    void TearDown() override { deleteTree(HKEY_CURRENT_USER, "Software\\" + m_appName); }

    // std::random_device draws a fresh number for each fixture, so two tests, or two runs at once,
    // use different keys.
    const std::string m_appName = "VeltranoTest" + std::to_string(std::random_device{}());
    const std::string m_keyPath = "Software\\" + m_appName + "\\Veltrano";
};

// Reading a setting that was never saved gives an empty string and must not create the
// application's key as a side effect.
TEST_F(UserSettingsTest, firstRunReadsEmptyAndCreatesNothing) {
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), "");
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Password"), "");
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\" + m_appName));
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

// The raw value is checked first, so a wrong type is caught even when the text reads back right.
// Example: "%HOME%" must sit as REG_EXPAND_SZ, yet read back as "%HOME%" and not as an expanded
// path.
TEST_P(SaveThenRead, readsBackExactlyWhatWasSaved) {
    SaveUserSetting(m_appName, "Veltrano", "Login", GetParam().text);

    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, m_keyPath, "Login"),
              textValue(GetParam().storedType, GetParam().text));
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SaveThenRead,
    ::testing::Values(SavedText{"Plain", "alice", REG_SZ},
                      SavedText{"OuterBlanksKept", "  bob ", REG_SZ},
                      SavedText{"Utf8Bytes", "J\xC3\xB6rg", REG_SZ},
                      SavedText{"SinglePercent", "100%", REG_SZ},
                      // Stored as expandable text, yet the remembered text must not change.
                      SavedText{"EnvironmentReference", "%HOME%", REG_EXPAND_SZ},
                      SavedText{"ReferenceInsideText", "p%PATH%w&=+", REG_EXPAND_SZ}),
    [](const auto& info) { return std::string(info.param.name); });

// Off Windows the store lives under XDG_CONFIG_HOME, so this test points it at a folder of its own
// that does not exist yet. It then checks whether an empty save creates the store or its folder.
TEST_F(UserSettingsTest, anEmptyTextCreatesNothingYetEmptiesAStoredOne) {
#ifndef _WIN32
    // A configuration folder of this test's own, where no store exists yet.
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME");
    const auto config = std::filesystem::path(savedConfig) / m_appName;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
#endif
    SaveUserSetting(m_appName, "Veltrano", "Login", "");
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\" + m_appName));
#ifndef _WIN32
    EXPECT_FALSE(std::filesystem::exists(config)) << "no store, not even its folder";
#endif

    // With a value already stored, an empty save does not delete the value but overwrites it with
    // an empty REG_SZ.
    SaveUserSetting(m_appName, "Veltrano", "Login", "alice");
    SaveUserSetting(m_appName, "Veltrano", "Login", "");
    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, m_keyPath, "Login"), textValue(REG_SZ, ""));
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), "");
#ifndef _WIN32
    // Cleans up while XDG_CONFIG_HOME still points at this test's folder; TearDown runs after the
    // restore and would look in the shared store instead.
    deleteTree(HKEY_CURRENT_USER, "Software\\" + m_appName);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
#endif
}

// "%USER%" is stored as REG_EXPAND_SZ, so the later plain text must change the type back to REG_SZ
// as well as the data.
TEST_F(UserSettingsTest, laterSaveReplacesEarlierOne) {
    SaveUserSetting(m_appName, "Veltrano", "Login", "%USER%");
    SaveUserSetting(m_appName, "Veltrano", "Login", "carol");
    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, m_keyPath, "Login"), textValue(REG_SZ, "carol"));
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), "carol");
}

// Writes REG_DWORD values straight through the registry API, as another program might.
// GetUserSetting must render each one as signed decimal text, so the value named Negative reads
// with a minus sign.
TEST_F(UserSettingsTest, numberStoredByOtherMeansReadsAsDecimalDigits) {
    HKEY key = nullptr;
    char noClass[] = "";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, noClass,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE minusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF};
    const BYTE big[] = {0x02, 0x01, 0x00, 0x00};
    RegSetValueExA(key, "Negative", 0, REG_DWORD, minusTwo, 4);
    RegSetValueExA(key, "Positive", 0, REG_DWORD, big, 4);
    RegCloseKey(key);

    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Negative"), "-2");
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Positive"), "258");
}

// Section and key names are not trimmed: the blanks in " Section " and "Key " become part of the
// key path and the value name, so the trimmed names find nothing.
TEST_F(UserSettingsTest, namesAreUsedExactlyAsPassed) {
    SaveUserSetting(m_appName, " Section ", "Key ", "value");

    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, "Software\\" + m_appName + "\\ Section ", "Key "),
              textValue(REG_SZ, "value"));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\" + m_appName + "\\Section"));
    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, "Software\\" + m_appName + "\\ Section ", "Key"),
              std::nullopt);
    EXPECT_EQ(GetUserSetting(m_appName, "Section", "Key "), "");
}

#ifndef _WIN32
TEST_F(UserSettingsTest, failuresOfTheStoreAreSwallowed) {
    SaveUserSetting(m_appName, "Veltrano", "Login", "kept");
    const auto storeFile = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) /
                           "veltrano-helper" / "registry.sqlite3";
    // Our store refuses every write to a file without write bits, even for root.
    std::filesystem::permissions(storeFile,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);

    // Both saves fail, one into an existing section and one into a new one. Neither may throw, and
    // the kept value and the absent section must read as before.
    SaveUserSetting(m_appName, "Veltrano", "Login", "lost");
    SaveUserSetting(m_appName, "Elsewhere", "Login", "lost");
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), "kept");
    EXPECT_EQ(GetUserSetting(m_appName, "Elsewhere", "Login"), "");

    std::filesystem::permissions(storeFile, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// Overwrites the store file with as many junk bytes as it had, so the file still exists at the
// same size but no longer parses as the store.
TEST_F(UserSettingsTest, aDamagedStoreIsSetAsideAndTheSettingGoesIntoAFreshOne) {
    SaveUserSetting(m_appName, "Veltrano", "Login", "old");
    const auto storeFile = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) /
                           "veltrano-helper" / "registry.sqlite3";
    const auto size = std::filesystem::file_size(storeFile);
    std::ofstream(storeFile, std::ios::binary | std::ios::trunc) << std::string(size, 'Z');

    SaveUserSetting(m_appName, "Veltrano", "Login", "new");
    EXPECT_EQ(GetUserSetting(m_appName, "Veltrano", "Login"), "new");
}
#endif

} // namespace

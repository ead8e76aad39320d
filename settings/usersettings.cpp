#include "settings/usersettings.h"

#include "settings/cregistry.h"
#include "settings/winreg.h"

namespace {

cRegistry settingRegistry(const std::string& sAppName, const std::string& sSection,
                          const std::string& sKey) {
    cRegistry registry;
    registry.ClassKey(RegistryRoot::CurrentUser);
    registry.SectionKey("Software\\" + sAppName + "\\" + sSection);
    registry.ValueKey(sKey);
    registry.ValueType(RegistryValueType::Sz);
    return registry;
}

} // namespace

void SaveUserSetting(const std::string& sAppName, const std::string& sSection,
                     const std::string& sKey, const std::string& sSetting) noexcept {
    // The write that finds the store damaged sets it aside and fails; the second try goes into a
    // fresh store. After any other failure the setting is simply not remembered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cRegistry registry = settingRegistry(sAppName, sSection, sKey);
            // An empty text reads back as a missing one does, so it creates nothing: forgetting
            // on a machine that never remembered anything leaves no store behind.
            if (sSetting.empty() && !registry.KeyExists())
                return;
            registry.Value(sSetting);
            return;
        } catch (const RegistryError& error) {
            if (error.win32Error() != ERROR_BADDB)
                return;
        } catch (...) {
            return;
        }
    }
}

std::string GetUserSetting(const std::string& sAppName, const std::string& sSection,
                           const std::string& sKey) noexcept {
    try {
        cRegistry registry = settingRegistry(sAppName, sSection, sKey);
        // A remembered text holding "%NAME%" must come back as it was typed.
        registry.ExpandEnvironment(false);
        return registry.Value().toText();
    } catch (...) {
        return {};
    }
}

std::size_t UserSettingSize(const std::string& sAppName, const std::string& sSection,
                            const std::string& sKey) noexcept {
    HKEY key = nullptr;
    const std::string path = "Software\\" + sAppName + "\\" + sSection;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    const LONG result = RegQueryValueExA(key, sKey.c_str(), nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? size : 0;
}

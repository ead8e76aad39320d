#include "settings/usersettings.h"

#include "settings/cregistry.h"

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
    try {
        settingRegistry(sAppName, sSection, sKey).Value(sSetting);
    } catch (...) {
        // A setting that cannot be stored is simply not remembered.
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

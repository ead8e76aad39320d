#pragma once

// Short text settings of the current user, kept under
// HKEY_CURRENT_USER\Software\<sAppName>\<sSection> as the value named sKey. Texts are bytes in the
// system code page. Neither function ever reports a failure.

#include <cstddef>
#include <string>

// Stores sSetting, creating the key when missing; a text that cannot be stored is dropped. An
// empty text where the key is missing is not stored: it would read back the same.
void SaveUserSetting(const std::string& sAppName, const std::string& sSection,
                     const std::string& sKey, const std::string& sSetting) noexcept;

// The stored text exactly as it was saved (environment references are not expanded; a number
// reads as its decimal digits), or "" when nothing can be read. Reading creates nothing.
std::string GetUserSetting(const std::string& sAppName, const std::string& sSection,
                           const std::string& sKey) noexcept;

// The stored size of the setting in bytes, the text's terminator included, or 0 when nothing can
// be read; reads none of the text, so a caller can refuse one far too long before it is loaded.
std::size_t UserSettingSize(const std::string& sAppName, const std::string& sSection,
                            const std::string& sKey) noexcept;

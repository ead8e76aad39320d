#pragma once

// Names of keys and values in the registry store: they compare case-insensitively with ASCII
// folding only (bytes above 0x7F are compared as they are), and a path is split at backslashes.

#include "settings/winreg.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registrystore {

std::string foldName(std::string_view name);

// A null name is the unnamed (default) value, exactly as "" is.
std::string_view nameOrDefault(LPCSTR name);

// Splits "a\b\c" into its components. Empty components are skipped, as Windows does for doubled
// or trailing backslashes; a leading backslash is refused.
std::optional<std::vector<std::string>> splitPath(LPCSTR path);

// Win32's documented limits, refused with the code Wine gives just past them.
constexpr std::size_t kLongestKeyName = 255;
constexpr std::size_t kLongestValueName = 16383;
constexpr std::size_t kDeepestKey = 512;

bool withinKeyLimits(const std::vector<std::string>& path);

} // namespace registrystore

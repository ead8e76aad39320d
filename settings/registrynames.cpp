/*
 * Folds names, splits paths and checks Win32's limits for the registry store. A path is split
 * first and its components then measured against kDeepestKey and kLongestKeyName.
 */
#include "settings/registrynames.h"

#include "settings/codepage.h"

#include <algorithm>

namespace registrystore {

std::string foldName(std::string_view name) {
    // Upper case, not lower: Windows orders subkeys by their upper-cased names, which puts "_"
    // after the letters.
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return folded;
}

std::string_view nameOrDefault(LPCSTR name) {
    return name ? std::string_view(name) : std::string_view("");
}

std::optional<std::vector<std::string>> splitPath(LPCSTR path) {
    std::vector<std::string> components;
    const std::string_view text = nameOrDefault(path);
    if (text.starts_with('\\'))
        return std::nullopt;
    size_t start = 0;
    // Taking start up to size keeps the text after the last backslash; "a\\b\" gives {a, b}, and
    // "" gives an empty path, the key itself.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\\', start), text.size());
        if (end > start)
            components.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

bool withinKeyLimits(const std::vector<std::string>& path) {
    // Each name is measured with utf16Length, not its byte count.
    return path.size() <= kDeepestKey && std::ranges::all_of(path, [](const std::string& name) {
               return utf16Length(name) <= kLongestKeyName;
           });
}

} // namespace registrystore

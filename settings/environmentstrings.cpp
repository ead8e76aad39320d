// ExpandEnvironmentStringsA of winreg.h, off Windows, over the process environment.

#include "settings/registrynames.h"
#include "settings/winreg.h"

#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// Windows matches variable names whatever their case; of several such variables here, the one
// spelled exactly as asked wins, else the first. A name ends at the first "=" after its first
// character (Windows keeps names such as "=C:"), so getenv, which would take "A=B" to find the
// variable A valued "B=...", is not used.
const char* environmentValue(const std::string& name) {
    const std::string folded = registrystore::foldName(name);
    const char* firstFolded = nullptr;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const size_t equals = variable.find('=', 1);
        if (equals == std::string_view::npos)
            continue;
        const std::string_view variableName = variable.substr(0, equals);
        if (variableName == name)
            return *entry + equals + 1;
        if (!firstFolded && registrystore::foldName(variableName) == folded)
            firstFolded = *entry + equals + 1;
    }
    return firstFolded;
}

std::string expandEnvironment(std::string_view text) {
    std::string expanded;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('%', position);
        const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            expanded += text.substr(position);
            break;
        }
        expanded += text.substr(position, open - position);
        const std::string name(text.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : environmentValue(name);
        expanded += value ? std::string_view(value) : text.substr(open, close - open + 1);
        position = close + 1;
    }
    return expanded;
}

} // namespace

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
    const std::string expanded = expandEnvironment(registrystore::nameOrDefault(lpSrc));
    const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (lpDst && nSize >= needed)
        std::memcpy(lpDst, expanded.c_str(), needed);
    return needed;
}

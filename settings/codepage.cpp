#include "settings/codepage.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

std::size_t utf16Length(std::string_view text) {
#ifdef _WIN32
    if (text.empty())
        return 0;
    return static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0));
#else
    // Every byte that starts a character is one unit, a four-byte character two (a surrogate
    // pair); a stray continuation byte decodes to a replacement character of its own.
    std::size_t units = 0;
    std::size_t continuations = 0;
    for (const unsigned char byte : text) {
        const bool continuation = (byte & 0xC0) == 0x80;
        if (continuation && continuations > 0) {
            --continuations;
            continue;
        }
        continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
#endif
}

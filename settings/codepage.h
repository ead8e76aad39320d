#pragma once

// Lengths as Win32 counts them: in UTF-16 units of a text held in the system code page (UTF-8 off
// Windows).

#include <cstddef>
#include <string_view>

std::size_t utf16Length(std::string_view text);

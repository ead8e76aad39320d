#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Longer than any password; a line is read no further, so an endless input takes no more memory.
inline constexpr qsizetype kLongestPassword = 65536;

// The first line read from `descriptor`, without its line end (LF or CR LF), of at most
// kLongestPassword bytes and its CR: a longer one comes back longer than that and unfinished.
// Nothing when not even an empty line could be read, or when `waitForInput`, asked before each
// read, says not to wait. The line passes through a fixed buffer that is cleared afterwards.
std::optional<QByteArray> readPasswordLine(int descriptor,
                                           const std::function<bool()>& waitForInput = {});

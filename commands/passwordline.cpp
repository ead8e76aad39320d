/*
 * Reads the first line into a stack buffer of kLongestPassword + 2 bytes. Reading stops at a line
 * feed, end of input, a read error, a refusal from the waiter, or a full buffer. A line longer
 * than the limit fills the buffer and returns at limit + 2 bytes, which callers can tell apart.
 */
#include "commands/passwordline.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

std::optional<QByteArray> readPasswordLine(int descriptor,
                                           const std::function<bool()>& waitForInput) {
    std::array<char, std::size_t(kLongestPassword) + 2> buffer{};
    std::size_t length = 0;
    bool ended = false;
    bool failed = false;
    while (!ended && !failed && length < buffer.size()) {
        if (waitForInput && !waitForInput()) {
            failed = true;
            break;
        }
        const ssize_t got = read(descriptor, buffer.data() + length, buffer.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(buffer.data() + length, '\n', std::size_t(got)));
        ended = lineFeed != nullptr;
        // Reading "ab\ncd" into an empty buffer gives got 5, a line feed at index 2, and length 2.
        length = ended ? std::size_t(lineFeed - buffer.data()) : length + std::size_t(got);
    }
    std::optional<QByteArray> line;
    // End of input with no bytes gives nothing, while "\n" alone gives an empty line.
    if (!failed && (length > 0 || ended)) {
        line = QByteArray(buffer.data(), qsizetype(length));
        if (ended && line->endsWith('\r'))
            line->chop(1);
    }
    explicit_bzero(buffer.data(), buffer.size());
    return line;
}

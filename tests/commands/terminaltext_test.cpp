// The service's texts as a terminal is shown them: nothing in them can drive it.
#include "commands/terminaltext.h"

#include <gtest/gtest.h>

namespace {

// The cases keep printable UTF-8, tab, line feed and CR LF unchanged. They escape as uppercase
// \xHH: other controls, DEL, a lone CR, C1 controls (raw or UTF-8 encoded), bidi controls and
// every byte of a cut, overlong or surrogate sequence. A backslash is doubled so escapes stay
// unambiguous.
TEST(TerminalTextTest, escapesWhatCouldDriveATerminalAndKeepsTheRest) {
    const struct {
        const char* name;
        QByteArray text;
        QByteArray shown;
    } cases[] = {
        {"plainAndUtf8", "Fr\xc3\xbchling \xe2\x82\xac 5\tx\n",
         "Fr\xc3\xbchling \xe2\x82\xac 5\tx\n"},
        {"escapeAndBell", "\x1b]52;c;SGk=\x07", "\\x1B]52;c;SGk=\\x07"},
        {"nulAndDel", QByteArray("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"loneCrButNotCrLf", "a\rb\r\n", "a\\x0Db\r\n"},
        {"crAtTheEnd", "a\r", "a\\x0D"},
        {"backslash", "a\\b", "a\\\\b"},
        {"c1AsUtf8",
         "\xc2\x9b"
         "2J\xc2\x85\xc2\xa0",
         "\\xC2\\x9B2J\\xC2\\x85\xc2\xa0"},
        {"bidiControls", "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9",
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
        {"bidiNeighboursKept", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"loneC1Byte",
         "\x9b"
         "2J",
         "\\x9B2J"},
        {"cutSequence", "a\xe2\x80", "a\\xE2\\x80"},
        {"overlongEscape", "\xc0\x9b", "\\xC0\\x9B"},
        {"bidiCutShort",
         "\xe2\x80"
         "a",
         "\\xE2\\x80a"},
        {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"fourBytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE names the failing case, since all share one test.
        EXPECT_EQ(escapedForTerminal(c.text), c.shown);
    }
}

} // namespace

/*
 * Checks textForDisplay against a table of UTF-8 byte strings and length limits. Text within the
 * limit comes back whole; longer text is cut to at most that many UTF-16 units and ends with an
 * ellipsis. Each invalid byte counts as one U+FFFD, and a surrogate pair that would straddle the
 * limit is left out whole.
 */
#include "client/displaytext.h"

#include <gtest/gtest.h>

namespace {

// U+2026, one character, appended only when text is cut.
const QString kEllipsis(QChar(0x2026));

struct CutCase {
    const char* name;
    QByteArray text;
    qsizetype maxLength;
    QString shown;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class TextForDisplay : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextForDisplay, showsTheStartOfTheTextAndAnEllipsisWhenThereIsMore) {
    EXPECT_EQ(textForDisplay(GetParam().text, GetParam().maxLength), GetParam().shown);
}

// Named by index, since gtest parameter names may hold no spaces. The last case is 2,500,000
// four-byte characters with a limit of 6 units, which is three whole emoji.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextForDisplay,
    ::testing::Values(
        CutCase{"empty", "", 5, ""}, CutCase{"shorter than the length", "abc", 5, "abc"},
        CutCase{"exactly the length", "abcde", 5, "abcde"},
        CutCase{"one more than the length", "abcdef", 5, "abcde" + kEllipsis},
        CutCase{"markup stays text", "<b>x</b>", 3, "<b>" + kEllipsis},
        // "é" is two bytes and "€" three: the length counts characters, not bytes.
        CutCase{"multi-byte characters", "\xC3\xA9\xC3\xA9\xE2\x82\xAC", 3,
                QString::fromUtf8("\xC3\xA9\xC3\xA9\xE2\x82\xAC")},
        CutCase{"invalid bytes count one each", "\xFF\xFF\xFF\xFFz", 4,
                QString(4, QChar(0xFFFD)) + kEllipsis},
        // U+1F600 takes two UTF-16 units; half of it is never shown.
        CutCase{"a character that would be split is left out", "ab\xF0\x9F\x98\x80", 3,
                "ab" + kEllipsis},
        CutCase{"a character that fits whole stays", "ab\xF0\x9F\x98\x80", 4,
                QString::fromUtf8("ab\xF0\x9F\x98\x80")},
        CutCase{"ten megabytes of four-byte characters",
                QByteArray("\xF0\x9F\x98\x80").repeated(2'500'000), 6,
                QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80") + kEllipsis}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace

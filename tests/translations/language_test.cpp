// The program's language as the environment picks it, Qt's own translations beside it, and the
// counts in the translated texts.
#include "client/recipientsfile.h"
#include "tests/support/pinnedlocale.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Looks the text up in the installed translators for that context; without a translation Qt
// returns the text itself.
QString translated(const char* context, const char* text) {
    return QCoreApplication::translate(context, text);
}

// One set of locale variables with the text expected for Form1's "Login"; name labels the case in
// test names and output.
struct LanguageCase {
    const char* name;
    LocaleVariables locale;
    const char* login;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.name;
}

// Cases cover C and POSIX overriding LANGUAGE, precedence of LC_ALL over LC_MESSAGES over LANG, an
// empty LC_ALL skipped, and LANGUAGE lists whose first translated entry wins, falling through
// unspoken entries to the locale.
const LanguageCase kLanguageCases[] = {
    {"nothingSet", {}, "Login"},
    {"cLocale", {.lang = "C"}, "Login"},
    {"cLocaleIgnoresLanguage", {.language = "de", .lang = "C"}, "Login"},
    {"cUtf8IgnoresLanguage",
     {.language = "cs", .lcAll = "C.UTF-8", .lang = "de_DE.UTF-8"},
     "Login"},
    {"posixIgnoresLanguage", {.language = "pl", .lcAll = "POSIX"}, "Login"},
    {"americanEnglish", {.lang = "en_US.UTF-8"}, "Login"},
    {"unknownLocale", {.lang = "xx_YY.UTF-8"}, "Login"},
    {"unspokenLanguage", {.lang = "fr_FR.UTF-8"}, "Login"},
    {"german", {.lang = "de_DE.UTF-8"}, "Anmelden"},
    {"austrianWithModifier", {.lang = "de_AT.UTF-8@euro"}, "Anmelden"},
    {"czech", {.lang = "cs_CZ.UTF-8"}, "Přihlásit"},
    {"polish", {.lang = "pl_PL.UTF-8"}, "Zaloguj"},
    {"lcAllBeforeLang", {.lcAll = "cs_CZ.UTF-8", .lang = "de_DE.UTF-8"}, "Přihlásit"},
    {"lcAllBeforeLcMessages", {.lcAll = "de_DE.UTF-8", .lcMessages = "pl_PL.UTF-8"}, "Anmelden"},
    {"lcMessagesBeforeLang", {.lcMessages = "pl_PL.UTF-8", .lang = "de_DE.UTF-8"}, "Zaloguj"},
    {"emptyLcAllSkipped", {.lcAll = "", .lang = "cs_CZ.UTF-8"}, "Přihlásit"},
    {"languageListFirst", {.language = "pl:de", .lang = "en_US.UTF-8"}, "Zaloguj"},
    {"languageListSkipsUnspoken", {.language = "fr:cs", .lang = "de_DE.UTF-8"}, "Přihlásit"},
    {"languageListEnglishFirst", {.language = "en:de", .lang = "de_DE.UTF-8"}, "Login"},
    {"languageListUnspokenThenLocale", {.language = "fr:it", .lang = "pl_PL.UTF-8"}, "Zaloguj"},
};

class LanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The pinned locale is declared first, so it is in place before ProgramLanguage is built and
// outlives it.
TEST_P(LanguageTest, followsTheLocaleVariables) {
    const PinnedLocale pinned(GetParam().locale);
    const ProgramLanguage language;
    EXPECT_EQ(translated("Form1", "Login"), QString::fromUtf8(GetParam().login));
}

// The case's name becomes the test's name, e.g.
// Locales/LanguageTest.followsTheLocaleVariables/german.
INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that the translation and the text locale end with the ProgramLanguage object: afterwards
// Login is untranslated and textLocale() is the C locale.
TEST(LanguageLifetimeTest, endsWithTheObject) {
    const PinnedLocale pinned({.lang = "de_DE.UTF-8"});
    {
        const ProgramLanguage language;
        // ASSERT here, so the checks after the block never pass merely because German never came
        // on.
        ASSERT_EQ(translated("Form1", "Login"), QStringLiteral("Anmelden"));
        ASSERT_EQ(textLocale(), QLocale(QLocale::German, QLocale::Germany));
    }
    EXPECT_EQ(translated("Form1", "Login"), QStringLiteral("Login"));
    EXPECT_EQ(textLocale(), QLocale::c());
}

// Qt's own dialogs and buttons, from the system's Qt translations (qt6-translations-l10n).
TEST(QtTranslationsTest, comeWithTheLanguage) {
    // The Save text in context QPlatformTheme comes from Qt's own translations; English keeps
    // Save.
    const struct {
        const char* lang;
        const char* save;
    } cases[] = {{"de_DE.UTF-8", "Speichern"},
                 {"cs_CZ.UTF-8", "Uložit"},
                 {"pl_PL.UTF-8", "Zachowaj"},
                 {"en_US.UTF-8", "Save"}};
    for (const auto& c : cases) {
        // Each pass builds a fresh pinned locale and language and destroys both at the pass's end,
        // so no case sees the previous one's translators.
        const PinnedLocale pinned({.lang = c.lang});
        const ProgramLanguage language;
        EXPECT_EQ(translated("QPlatformTheme", "Save"), QString::fromUtf8(c.save)) << c.lang;
    }
}

// A count with its expected sentence under lang. Values past the int maximum 2147483647 check that
// the form comes from the whole number: Polish 12147483652 ends in 52 and takes adresy, while
// 10000000013 ends in 13 and takes adresów.
struct CountCase {
    const char* lang;
    qint64 count;
    const char* text;
};

// Digits grouped as each language groups them (Czech and Polish with a no-break space), English
// as it always was; past the int range, the number stays exact and picks the right form.
const CountCase kCountCases[] = {
    {"C", 20000, "20000 recipients were saved"},
    {"en_US.UTF-8", 20000, "20000 recipients were saved"},
    {"en_US.UTF-8", 1, "1 recipients were saved"},
    {"xx_YY.UTF-8", 9999999999, "9999999999 recipients were saved"},
    {"de_DE.UTF-8", 1, "1 Empfänger wurde gespeichert"},
    {"de_DE.UTF-8", 20000, "20.000 Empfänger wurden gespeichert"},
    {"de_DE.UTF-8", 10000000001, "10.000.000.001 Empfänger wurden gespeichert"},
    {"cs_CZ.UTF-8", 1, "Byl uložen 1 příjemce"},
    {"cs_CZ.UTF-8", 3, "Byli uloženi 3 příjemci"},
    {"cs_CZ.UTF-8", 5, "Bylo uloženo 5 příjemců"},
    {"cs_CZ.UTF-8", 2147483650, "Bylo uloženo 2\u00a0147\u00a0483\u00a0650 příjemců"},
    {"pl_PL.UTF-8", 1, "Zapisano 1 adres"},
    {"pl_PL.UTF-8", 22, "Zapisano 22 adresy"},
    {"pl_PL.UTF-8", 12, "Zapisano 12 adresów"},
    {"de_DE.UTF-8", 2147483647, "2.147.483.647 Empfänger wurden gespeichert"},
    {"pl_PL.UTF-8", 12147483652, "Zapisano 12\u00a0147\u00a0483\u00a0652 adresy"},
    {"pl_PL.UTF-8", 10000000002, "Zapisano 10\u00a0000\u00a0000\u00a0002 adresy"},
    {"pl_PL.UTF-8", 10000000013, "Zapisano 10\u00a0000\u00a0000\u00a0013 adresów"},
    {"de_DE.UTF-8", 9999999999, "9.999.999.999 Empfänger wurden gespeichert"},
};

// All rows share one test, so the streamed lang and count name the row that failed.
TEST(SavedCountTest, isExactAndInTheLanguagesForm) {
    for (const CountCase& c : kCountCases) {
        const PinnedLocale pinned({.lang = c.lang});
        const ProgramLanguage language;
        EXPECT_EQ(savedRecipientsText(c.count), QString::fromUtf8(c.text))
            << c.lang << " " << c.count;
    }
}

} // namespace
